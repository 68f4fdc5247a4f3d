// Ids of the resources the installer carries. The resource script includes this header
// too, so the values are plain macros: one home for every id, shared by code and script.
#pragma once

// Type FILE: the embedded data.
#define BW_RES_ARCHIVE_HANDLER 500  // the 7z archive handler, in an "amzl" container
#define BW_RES_PAYLOAD 501          // the product files, a solid 7z archive
#define BW_RES_LANGUAGE_TABLE 502   // the language and branding table (UTF-16 INI)
#define BW_RES_INSTALL_SCRIPT 503   // the install script (UTF-16 INI)
#define BW_RES_BASE_LIBRARY 504     // the suite's base library, in an "amzl" container
#define BW_RES_FILE_MANIFEST 505    // the file manifest (UTF-16 INI)

// Type PNG: the skin images (the toolkit's shared bitmaps and the screens' artwork) are
// listed below this line. resources/skin/skin.tsv is their list (size, frames, slicing); the
// skin's render step fails the build when these macros and that table disagree.
#define BW_RES_PNG_MAIN_BACKGROUND 10022     // main window and dialog background, nine-part
#define BW_RES_PNG_OPTIONS_BACKGROUND 10023  // options panel background, nine-part
#define BW_RES_PNG_MESSAGE_BACKGROUND 10015  // message box background, nine-part
#define BW_RES_PNG_SHADOW 10005              // drop shadow around the main window, nine-part
#define BW_RES_PNG_CHECK_BOX 10003           // check box, twelve frames
#define BW_RES_PNG_INSTALL_BUTTON 10025      // Install button, three-part, four frames
#define BW_RES_PNG_CHEVRON_OPEN 10026        // Options button icon while the panel is folded
#define BW_RES_PNG_CHEVRON_CLOSE 10032       // Options button icon while the panel is open
#define BW_RES_PNG_CLOSE_BUTTON 10019        // close button, four frames
#define BW_RES_PNG_FOLDER_FIELD 10031        // install-folder field, three-part, four frames
#define BW_RES_PNG_LANGUAGE_DROPDOWN 511     // language drop-down, four frames
#define BW_RES_PNG_MESSAGE_BUTTON 10016      // message box button, three-part, four frames
#define BW_RES_PNG_INFO_ICON 10018           // information icon of the message boxes
#define BW_RES_PNG_INFO_ICON_SMALL 10020     // the information icon at 18 x 18 (not drawn)
#define BW_RES_PNG_PRODUCT_MARK 10017        // the product's mark alone (not drawn)
#define BW_RES_PNG_DEFAULT_LOGO 10021        // default logo of the main window
#define BW_RES_PNG_LOGO_MAIN 10101           // main window logo of most languages
#define BW_RES_PNG_LOGO_ZH_TW 10102          // main window logo of zh-TW
#define BW_RES_PNG_LOGO_ZH_CN 10103          // main window logo of zh-CN and ja
#define BW_RES_PNG_LOGO_SPARE 10104          // main window logo no language names yet
#define BW_RES_PNG_SMALL_LOGO 10105          // message box logo of most languages
#define BW_RES_PNG_SMALL_LOGO_ZH_TW 10106    // message box logo of zh-TW and of image id 0
#define BW_RES_PNG_PROGRESS_TRACK 508        // progress bar track
#define BW_RES_PNG_PROGRESS_FILL 507         // progress bar fill
#define BW_RES_PNG_PROGRESS_FILL_FLAT 10024  // a flat strip in the bar's size (not drawn)
#define BW_RES_PNG_STRIP_SHADE 10028         // window-wide shade (not drawn)
#define BW_RES_PNG_STRIP_DIVIDER 10029       // window-wide divider (not drawn)
#define BW_RES_PNG_STRIP_ACCENT 10030        // window-wide accent line (not drawn)

// Type ICON, also listed in resources/skin/skin.tsv.
#define BW_RES_ICON_APP 128       // the program's icon, at the system icon sizes
#define BW_RES_ICON_TRAY 509      // notification-area icon during a silent upgrade
#define BW_RES_ICON_TRAY_DIM 510  // its faded partner, swapped in to make the icon pulse
