# The maker's signature on the product's modules. The keys live outside the source tree:
# BW_MAKER_KEYS_DIR names the folder with the maker's private keys; when it holds none,
# fresh ones are made there (a build's own keys, for the sample product and the tests).
# The installer's verifier gets the public halves as a generated header.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(BW_MAKER_KEYS_DIR "${CMAKE_BINARY_DIR}/maker-keys" CACHE PATH
    "Folder with the maker's signing keys (certificate.pem, marker.pem, legacy.pem)")
set(BW_PE_SIGN "${PROJECT_SOURCE_DIR}/tools/pe_sign.py")
set(BW_MAKER_KEYS_HEADER_DIR "${CMAKE_BINARY_DIR}/generated/integrity")

execute_process(COMMAND "${Python3_EXECUTABLE}" "${BW_PE_SIGN}" keygen "${BW_MAKER_KEYS_DIR}"
                RESULT_VARIABLE bw_keygen_result)
if(NOT bw_keygen_result EQUAL 0)
  message(FATAL_ERROR "Could not create the maker's signing keys in ${BW_MAKER_KEYS_DIR}")
endif()
execute_process(COMMAND "${Python3_EXECUTABLE}" "${BW_PE_SIGN}" public-keys "${BW_MAKER_KEYS_DIR}"
                        "${BW_MAKER_KEYS_HEADER_DIR}/integrity/maker_keys.h"
                RESULT_VARIABLE bw_public_keys_result)
if(NOT bw_public_keys_result EQUAL 0)
  message(FATAL_ERROR "Could not read the maker's signing keys in ${BW_MAKER_KEYS_DIR}")
endif()

# The command that signs the files named after it in place, at the build's one time
# (cmake/reproducible.cmake).
# The signer named in the signature is the maker's company, as the suite's files name it.
set(BW_SIGN_COMMAND ${BW_WITH_SOURCE_DATE} "${Python3_EXECUTABLE}" "${BW_PE_SIGN}" sign
    "${BW_MAKER_KEYS_DIR}" --signer "Tovren Security Center")

# Signs a target's file each time it is linked.
function(bw_sign_target target)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${BW_SIGN_COMMAND} "$<TARGET_FILE:${target}>" ${ARGN}
                     VERBATIM)
endfunction()
