// What follows a successful sequence on either road, with the prompt and the launch
// recorded instead of shown and started.
#include "engine/finish_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_flags.h"

namespace {

// The flags a run ends with, the answer the prompt would give, and what must follow from them.
struct FinishCase {
  const char* name;
  bool silent, show, restart_needed, main_replace_pending;
  bool answer_now;  // what the prompt answers
  bool expect_prompt, expect_start, expect_restart_at_exit;
};

class Finish : public ::testing::TestWithParam<FinishCase> {
 protected:
  // The flags are global to the process, so they are put back to their defaults for whichever test
  // runs next.
  void TearDown() override { engine::Flags() = engine::RunFlags(); }
};

TEST_P(Finish, PromptsOrStartsTheMainProgramAsTheRoadAsks) {
  const FinishCase& c = GetParam();
  engine::RunFlags& flags = engine::Flags();
  flags = engine::RunFlags();
  flags.silent = c.silent;
  flags.show = c.show;
  flags.restart_needed = c.restart_needed;
  flags.main_replace_pending = c.main_replace_pending;

  int prompts = 0;
  std::vector<std::wstring> started;
  engine::FinishRoad road;
  // The recorder counts the call and gives the case's answer, so a prompt that should not have
  // appeared shows up in the count.
  road.restart_now = [&] {
    ++prompts;
    return c.answer_now;
  };
  road.start_main_program = [&](const std::wstring& program, const std::wstring& parameters) {
    // Program and parameters are joined with a bar so that one comparison checks both, and the
    // vector's length shows how often the program was started.
    started.push_back(program + L"|" + parameters);
    return true;
  };
  engine::FinishInstall(L"C:\\Product", road);

  EXPECT_EQ(prompts, c.expect_prompt ? 1 : 0);
  EXPECT_EQ(flags.restart_at_exit, c.expect_restart_at_exit);
  std::vector<std::wstring> expected;
  if (c.expect_start) expected.push_back(L"C:\\Product\\NvSafeMain.exe|/install");
  EXPECT_EQ(started, expected);
}

// The prompt appears only when a restart is needed and the run is not silent. The main program is
// not started when a silent run lacks show, when its replacement waits for the boot, or when the
// user restarts now. WindowRestartNow prompts, starts nothing and sets restart_at_exit. The silent
// restart cases would answer "now", so a stray prompt would also show in that flag.
INSTANTIATE_TEST_SUITE_P(
    Roads, Finish,
    ::testing::Values(
        //          name                        silent show  restart pending now    prompt start  at_exit
        FinishCase{"SilentWithoutShow",           true, false, false, false, false, false, false, false},
        FinishCase{"SilentWithShow",              true, true,  false, false, false, false, true,  false},
        FinishCase{"SilentRestartNeverPrompts",   true, true,  true,  false, true,  false, true,  false},
        FinishCase{"SilentMainWaitsForTheBoot",   true, true,  true,  true,  true,  false, false, false},
        FinishCase{"WindowNoRestartNeeded",       false, true, false, false, true,  false, true,  false},
        FinishCase{"WindowRestartLater",          false, true, true,  false, false, true,  true,  false},
        FinishCase{"WindowRestartNow",            false, true, true,  false, true,  true,  false, true},
        FinishCase{"WindowLaterMainWaitsForBoot", false, true, true,  true,  false, true,  false, false}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

}  // namespace
