// The test machines' fonts: every face that the language table and the skin ask for resolves
// to a real font (not the system's fallback) whose glyphs cover the texts of the languages
// that pick that face; scripts the face itself lacks come through font linking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scoped_gdi.h"

namespace {

struct FaceCase {
  const char* name;
  const wchar_t* face;
  const wchar_t* family;  // the font that really draws it
  const wchar_t* text;    // drawn with the face's own glyphs
};

// A text of a script that the face borrows from another font (font linking).
struct LinkedCase {
  const char* name;
  const wchar_t* face;
  int weight;  // the captions of buttons are bold
  const wchar_t* donor;  // a face that has the glyphs itself
  const wchar_t* text;
};

class ScreenFont {
 public:
  explicit ScreenFont(const wchar_t* face, int weight = FW_NORMAL)
      : dc_(::GetDC(nullptr)),
        font_(::CreateFontW(-16, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face)),
        old_(::SelectObject(dc_, font_.get())) {}
  ~ScreenFont() {
    ::SelectObject(dc_, old_);
    ::ReleaseDC(nullptr, dc_);
  }
  ScreenFont(const ScreenFont&) = delete;
  ScreenFont& operator=(const ScreenFont&) = delete;

  std::wstring Face() const {
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc_, LF_FACESIZE, face);
    return face;
  }
  std::wstring Family() const {
    std::vector<char> buffer(::GetOutlineTextMetricsW(dc_, 0, nullptr));
    if (buffer.empty()) return L"";
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    ::GetOutlineTextMetricsW(dc_, static_cast<UINT>(buffer.size()), metrics);
    return reinterpret_cast<const wchar_t*>(buffer.data() +
                                            reinterpret_cast<size_t>(metrics->otmpFamilyName));
  }
  // Characters of `text` the font itself has no glyph for.
  int MissingGlyphs(const std::wstring& text) const {
    std::vector<WORD> glyphs(text.size());
    ::GetGlyphIndicesW(dc_, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (WORD glyph : glyphs) missing += glyph == 0xFFFF;
    return missing;
  }
  int Width(const std::wstring& text) const {
    SIZE size{};
    ::GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

 private:
  HDC dc_;
  base::UniqueFont font_;
  HGDIOBJ old_;
};

class FaceTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceTest, ResolvesToARealFontThatHasTheTextsGlyphs) {
  const FaceCase& c = GetParam();
  ScreenFont font(c.face);
  EXPECT_EQ(font.Face(), c.face) << "the system fell back to another face";
  EXPECT_EQ(font.Family(), c.family);
  EXPECT_EQ(font.MissingGlyphs(c.text), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FaceTest,
    ::testing::Values(
        FaceCase{"segoe_ui", L"Segoe UI", L"Noto Sans", L"Install \x0423\x0441\x0442\x0430\x043d\x043e\x0432\x043a\x0430 \x0110\x0061\x006e\x0067 c\x00e0i \x0111\x1eb7t"},
        FaceCase{"tahoma", L"Tahoma", L"Noto Sans", L"Y\x00fckleniyor..."},
        FaceCase{"ms_shell_dlg", L"MS Shell Dlg", L"Noto Sans", L"Instalando..."},
        FaceCase{"jhenghei", L"Microsoft JhengHei", L"Noto Sans CJK TC", L"\x6b63\x5728\x5b89\x88dd"},
        FaceCase{"yahei", L"Microsoft YaHei", L"Noto Sans CJK SC", L"\x6b63\x5728\x5b89\x88c5"},
        FaceCase{"ms_ui_gothic", L"MS UI Gothic", L"Noto Sans CJK JP", L"\x30a4\x30f3\x30b9\x30c8\x30fc\x30eb"},
        FaceCase{"meiryo", L"Meiryo", L"Noto Sans CJK JP", L"\x30a4\x30f3\x30b9\x30c8\x30fc\x30eb"},
        FaceCase{"yu_gothic_ui", L"Yu Gothic UI", L"Noto Sans CJK JP", L"\x30a4\x30f3\x30b9\x30c8\x30fc\x30eb"},
        FaceCase{"malgun_gothic", L"Malgun Gothic", L"Noto Sans CJK KR", L"\xc124\xce58"}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

class LinkedScriptTest : public ::testing::TestWithParam<LinkedCase> {};

// The face lacks the glyphs but lays the text out exactly as the donor does: the donor's
// glyphs are the ones drawn, not empty boxes.
TEST_P(LinkedScriptTest, BorrowsTheGlyphsOfAFontThatHasThem) {
  const LinkedCase& c = GetParam();
  ScreenFont donor(c.donor, c.weight);
  ASSERT_EQ(donor.MissingGlyphs(c.text), 0);
  ScreenFont font(c.face, c.weight);
  EXPECT_EQ(font.Width(c.text), donor.Width(c.text));
}

constexpr wchar_t kHindi[] =
    L"\x0907\x0902\x0938\x094d\x091f\x0949\x0932 \x0939\x094b \x0930\x0939\x093e";
constexpr wchar_t kArabic[] =
    L"\x062c\x0627\x0631\x064d \x0627\x0644\x062a\x062b\x0628\x064a\x062a";

// Hindi and Arabic take the first face of their list, "Microsoft JhengHei", in the regular
// weight of the texts and the bold one of the Install button's caption.
INSTANTIATE_TEST_SUITE_P(
    Faces, LinkedScriptTest,
    ::testing::Values(
        LinkedCase{"hindi", L"Microsoft JhengHei", FW_NORMAL, L"Noto Sans Devanagari", kHindi},
        LinkedCase{"hindi_bold", L"Microsoft JhengHei", FW_BOLD, L"Noto Sans Devanagari", kHindi},
        LinkedCase{"arabic", L"Microsoft JhengHei", FW_NORMAL, L"Noto Sans Arabic", kArabic},
        LinkedCase{"arabic_bold", L"Microsoft JhengHei", FW_BOLD, L"Noto Sans Arabic", kArabic}),
    [](const ::testing::TestParamInfo<LinkedCase>& info) { return info.param.name; });

}  // namespace
