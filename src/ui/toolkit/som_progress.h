// C2LayerProgressBar: the install progress bar, two image controls of one host. The track
// lies still; the fill, registered first and so in front of it, slides in from the host's
// left edge: at p percent its right end is at p percent of its width, so the bar belongs
// at host x 0 and at 100 percent the fill covers the track exactly.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_image_wnd.h"

namespace toolkit {

class ISomWndManager;

class C2LayerProgressBar {
 public:
  C2LayerProgressBar() = default;
  // The image controls leave the host as they go, before their images.
  virtual ~C2LayerProgressBar() = default;
  C2LayerProgressBar(const C2LayerProgressBar&) = delete;
  C2LayerProgressBar& operator=(const C2LayerProgressBar&) = delete;

  // Registers fill then track with `manager`, hidden and sized to their images: one-frame
  // PNG resources `track_id` and `fill_id` of `module`.
  void Create(ISomWndManager* manager, uint32_t host_data, HMODULE module, UINT track_id,
              UINT fill_id);
  // The same with images the bar takes over.
  void Create(ISomWndManager* manager, uint32_t host_data, std::unique_ptr<CSomBitmap> track,
              std::unique_ptr<CSomBitmap> fill);

  // The track's top-left corner; the fill waits entirely left of it.
  void SetPos(int x, int y);
  // Shows the bar with the fill at percent (0-100) of its width and repaints the fill.
  void SetProgress(unsigned percent);
  void ShowBar(bool show);
  // The images again at the windows' scale, the bar where it was and as full as it was.
  void Rescale();

  uint32_t host_data() const { return host_data_; }
  const CSomImageWnd& track() const { return track_; }
  const CSomImageWnd& fill() const { return fill_; }
  unsigned percent() const { return track_.percent; }

 private:
  // The track stands for the whole bar in the accessibility tree: a progress bar whose
  // value is the percentage.
  class Track : public CSomImageWnd {
   public:
    unsigned percent = 0;
    void DescribeAccessible(std::vector<AccessibleItem>* items) const override;
  };

  uint32_t host_data_ = 0;
  int x_ = 0;
  int y_ = 0;
  std::unique_ptr<CSomBitmap> track_image_;
  std::unique_ptr<CSomBitmap> fill_image_;
  Track track_;
  CSomImageWnd fill_;
};

}  // namespace toolkit
