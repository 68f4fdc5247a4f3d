// A program of the product that has nothing to do here but keep its window, so that it can
// be found and closed by class (FeedBack, the update downloader, the cache viewer).
#include "common/window_host.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  return product::RunWindowUntilClosed(instance, BW_WINDOW_CLASS);
}
