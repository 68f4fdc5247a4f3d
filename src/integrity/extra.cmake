# The maker's public keys come from the build (cmake/signing.cmake).
target_include_directories(bw_integrity PUBLIC "${BW_MAKER_KEYS_HEADER_DIR}")
