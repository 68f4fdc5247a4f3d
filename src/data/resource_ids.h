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
// listed below this line.
