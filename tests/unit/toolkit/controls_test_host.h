// A host window for the control tests: it embeds a control manager, takes real mouse
// messages, records the WM_COMMANDs its controls send and paints itself into a canvas.
// Plus images the tests make themselves: 32-bit BMP files of solid-coloured frames.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin_fixtures.h"
#include "support/scratch_folder.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_wnd_manager.h"

namespace controls_test {

using skin_fixtures::Canvas;
using skin_fixtures::Rgb;

// What the host window paints behind its controls.
constexpr uint32_t kHostBackground = 0x303030;

// A test name from a table row's description: letters and digits kept, the rest "_".
inline std::string ParamName(const char* description) {
  std::string name;
  for (const char* c = description; *c; ++c) {
    const bool word =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    name += word ? *c : '_';
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over rows with a `name` field.
struct NameOfRow {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return ParamName(info.param.name);
  }
};

struct Command {
  int id;
  int code;
  LPARAM source;
};

class TestHost {
 public:
  TestHost(int width, int height) {
    static const wchar_t kClass[] = L"BwControlsTestHost";
    static base::UniqueBrush background(::CreateSolidBrush(
        RGB(kHostBackground >> 16, (kHostBackground >> 8) & 0xFF, kHostBackground & 0xFF)));
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &TestHost::Procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClass;
    window_class.hbrBackground = background.get();
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&window_class);  // fails harmlessly when registered already
    window_ = ::CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
  }
  ~TestHost() {
    if (window_) ::DestroyWindow(window_);
  }
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  HWND window() const { return window_; }
  toolkit::CSomWndManager& manager() { return manager_; }
  void Destroy() {
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
  }
  const std::vector<Command>& commands() const { return commands_; }
  void ClearCommands() { commands_.clear(); }
  // Runs inside the host's WM_COMMAND handling, after the command is recorded.
  std::function<void(const Command&)> on_command;

  // Real mouse messages, in client coordinates.
  LRESULT Move(int x, int y) { return Send(WM_MOUSEMOVE, 0, x, y); }
  LRESULT Down(int x, int y) { return Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
  LRESULT DoubleClick(int x, int y) { return Send(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y); }
  LRESULT Up(int x, int y) { return Send(WM_LBUTTONUP, 0, x, y); }
  // Enter, press and release at one point.
  void Click(int x, int y) {
    Move(x, y);
    Down(x, y);
    Up(x, y);
  }

  // The whole client area as the host paints it (background, then the controls).
  std::unique_ptr<Canvas> Render() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    auto canvas = std::make_unique<Canvas>(client.right, client.bottom, 0xFF00FF);
    ::SendMessageW(window_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
    return canvas;
  }

 private:
  LRESULT Send(UINT msg, WPARAM keys, int x, int y) {
    return ::SendMessageW(window_, msg, keys, MAKELPARAM(x, y));
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<TestHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host) return ::DefWindowProcW(window, msg, wparam, lparam);
    LRESULT result = 0;
    if (host->manager_.ProcessMessage(window, msg, wparam, lparam, result)) return result;
    if (msg == WM_COMMAND) {
      host->commands_.push_back(Command{LOWORD(wparam), HIWORD(wparam), lparam});
      if (host->on_command) host->on_command(host->commands_.back());
      return 0;
    }
    if (msg == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, msg, wparam, lparam);
  }

  toolkit::CSomWndManager manager_;
  HWND window_ = nullptr;
  std::vector<Command> commands_;
};

// A bottom-up 32-bit BMP file of `colours.size()` frames side by side, each frame_w x
// frame_h of one opaque colour (0x00RRGGBB).
inline std::string FramesBmp(int frame_w, int frame_h, const std::vector<uint32_t>& colours) {
  const int width = frame_w * static_cast<int>(colours.size());
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = frame_h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(width * frame_h * 4);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int y = 0; y < frame_h; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = 0xFF000000u | colours[static_cast<size_t>(x / frame_w)];
      bytes.append(reinterpret_cast<const char*>(&pixel), sizeof(pixel));
    }
  }
  return bytes;
}

// Frame images in a scratch folder, loaded as skin bitmaps.
class TestImages {
 public:
  std::unique_ptr<toolkit::CSomBitmap> Frames(int frame_w, int frame_h,
                                              const std::vector<uint32_t>& colours) {
    const std::wstring path = folder_.WriteFile(L"image" + std::to_wstring(count_++) + L".bmp",
                                                FramesBmp(frame_w, frame_h, colours));
    return std::make_unique<toolkit::CSomBitmap>(path, static_cast<int>(colours.size()),
                                                 toolkit::BitmapKind::kBmp);
  }

 private:
  testing_support::ScratchFolder folder_;
  int count_ = 0;
};

}  // namespace controls_test
