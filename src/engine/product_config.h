// The installed product's own configuration files: config.ini, i18n\i18n.ini and
// softmgr\AdvUtils.ini, all UTF-16 INI files.
#pragma once

namespace engine {

// Writes language, title, channel, fonts and the software manager's language into the
// install folder of the language configuration. A fresh install starts each file anew;
// an upgrade keeps what the files hold apart from the values written. Always true.
bool WriteProductConfig();

}  // namespace engine
