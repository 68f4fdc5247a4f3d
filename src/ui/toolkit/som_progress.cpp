/*
 * Shows progress by sliding a full-width fill image sideways instead of resizing it. Create
 * registers both image controls hidden, SetPos places them at the empty position, and SetProgress
 * shows them and moves the fill. Rescale repeats the last position and percentage with newly sized
 * images. Moves go through each control's manager and are skipped while it has none.
 */
#include "ui/toolkit/som_progress.h"

#include <string>
#include <utility>

#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {

void C2LayerProgressBar::Create(ISomWndManager* manager, uint32_t host_data, HMODULE module,
                                UINT track_id, UINT fill_id) {
  Create(manager, host_data, std::make_unique<CSomBitmap>(module, track_id, 1, BitmapKind::kPng),
         std::make_unique<CSomBitmap>(module, fill_id, 1, BitmapKind::kPng));
}

void C2LayerProgressBar::Create(ISomWndManager* manager, uint32_t host_data,
                                std::unique_ptr<CSomBitmap> track,
                                std::unique_ptr<CSomBitmap> fill) {
  host_data_ = host_data;
  fill_image_ = std::move(fill);
  track_image_ = std::move(track);
  // Auto-size only: invisible until SetProgress. The fill first, so that it is in front.
  fill_.SetBitmap(fill_image_.get());
  fill_.Create(manager, 0, 0, 0, 0, 0, 0, 0, kSomWndAutoSize);
  track_.SetBitmap(track_image_.get());
  track_.Create(manager, 0, 0, 0, 0, 0, 0, 0, kSomWndAutoSize);
}

void C2LayerProgressBar::SetPos(int x, int y) {
  // Kept for Rescale, which has to place the bar again after the image sizes change.
  x_ = x;
  y_ = y;
  if (ISomWndManager* manager = track_.manager()) manager->SetControlPos(&track_, x, y);
  // Puts the fill's right edge on the track's left edge, which is the empty state, so a percentage
  // has to be set again after a move.
  if (ISomWndManager* manager = fill_.manager())
    manager->SetControlPos(&fill_, x - fill_.width(), y);
}

void C2LayerProgressBar::Track::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  AccessibleItem item;
  item.role = ROLE_SYSTEM_PROGRESSBAR;
  item.value = std::to_wstring(percent) + L"%";
  item.state = STATE_SYSTEM_READONLY;
  item.rect = RECT{0, 0, width(), height()};
  items->push_back(item);
}

void C2LayerProgressBar::SetProgress(unsigned percent) {
  track_.percent = percent;
  track_.Show(true);
  const unsigned fill_width = static_cast<unsigned>(fill_.width());
  // A fill 300 wide at 40 percent goes to 120 - 300 = -180, so its right end is at 120. Both terms
  // become int before the subtraction, because an unsigned result below zero would wrap.
  const int x = static_cast<int>(percent * fill_width / 100) - static_cast<int>(fill_width);
  if (ISomWndManager* manager = fill_.manager())
    manager->SetControlPos(&fill_, x, fill_.rect().top);
  fill_.Show(true);
  fill_.Invalidate();
  if (ISomWndManager* manager = track_.manager()) {
    // The percentage was stored at the start, so a client that reads the value on this event gets
    // the new one.
    manager->NotifyAccessible(&track_, EVENT_OBJECT_VALUECHANGE);
  }
}

void C2LayerProgressBar::Rescale() {
  if (track_image_) track_image_->Unload();
  if (fill_image_) fill_image_->Unload();
  track_.FitToBitmap();
  fill_.FitToBitmap();
  SetPos(x_, y_);
  // SetPos has just put the fill back to empty. A hidden bar is left alone, since SetProgress
  // would show it.
  if (track_.IsVisible()) SetProgress(track_.percent);
}

void C2LayerProgressBar::ShowBar(bool show) {
  track_.Show(show);
  fill_.Show(show);
}

}  // namespace toolkit
