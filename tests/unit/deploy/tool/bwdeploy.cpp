// Runs one file deployment inside a prefix for the end-to-end tests:
//   bwdeploy SOURCE TARGET   prints "result=R restart=F main=M" (each 0 or 1)
#include <windows.h>

#include <cstdio>

#include "engine/deploy_file.h"
#include "engine/run_flags.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bwdeploy SOURCE TARGET\n");
    return 2;
  }
  const bool result = engine::DeployFile(argv[1], argv[2]);
  std::printf("result=%d restart=%d main=%d\n", result ? 1 : 0,
              engine::Flags().restart_needed ? 1 : 0, engine::Flags().main_replace_pending ? 1 : 0);
  return 0;
}
