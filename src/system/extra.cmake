# The machine identifier: MD5's block function from libcrypto, NetBIOS for the adapter
# address when no network card answers.
target_link_libraries(bw_system PUBLIC bw_dep_crypto netapi32)
