// Whether the product's clean-up tool is at work.
#pragma once

namespace engine {

// True while the tool's mutex "Local\VantorCleanupPlusWorking" exists, also when this
// process may not open it; false only when there is no such object.
bool IsCleanupToolRunning();

}  // namespace engine
