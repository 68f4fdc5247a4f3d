// Process-wide run-mode flags. Each is written once, from false to true, before the
// thread that reads it starts (or read only after the writing thread has ended).
#pragma once

namespace engine {

struct RunFlags {
  bool silent = false;
  bool show = false;
  bool post = false;
  bool post_wait = false;
  bool ent = false;
  bool autodeploy = false;
  bool restart_needed = false;
  bool restart_at_exit = false;
  bool main_replace_pending = false;
  // Some product file is replaced only at the next boot (also one that owes no restart
  // prompt, such as a boot-only module).
  bool boot_replacement_pending = false;
};

RunFlags& Flags();

}  // namespace engine
