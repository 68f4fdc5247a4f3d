// The "amzl" container: an LZMA-compressed file with its size and MD5 digest, and the
// writer through which every embedded resource reaches the disk.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace data {

// The container reader's own results. They are not status or exit codes: they never
// leave this reader except as a test's answer.
enum ContainerResult : int {
  kContainerOk = 0,
  kContainerBadStream = 100,  // the LZMA stream does not decode, or is shorter than its properties
  kContainerNotContainer = 101,  // too short, or the magic is wrong
  kContainerNewerVersion = 102,  // version above 1
  kContainerSizeMismatch = 103,  // packed size and resource size disagree
  kContainerDigestMismatch = 104,
  kContainerShortOutput = 105,   // fewer bytes decoded than the header promises
  kContainerNoMemory = 106,      // no input, an empty output, or no memory for it
  kContainerCannotCreate = 107,  // the output file cannot be created
  kContainerCannotWrite = 108,   // the output file cannot be written in full
};

// kContainerOk when the bytes start a container the reader understands.
ContainerResult IsContainer(const void* data, size_t size);

// Unpacks a container into a file.
ContainerResult UnpackToFile(const void* data, size_t size, const std::wstring& output_path);

// Writes resource `id` of type `type` from `module` (null: the executable) to
// `output_path`: unpacked when it is a sound container, byte for byte otherwise.
bool WriteResourceToFile(const wchar_t* type, int id, const std::wstring& output_path,
                         HMODULE module = nullptr);

// The same for bytes already in memory: replaces `output_path` with the unpacked
// container, or with the bytes themselves when they are no sound container.
bool WriteResourceBytesToFile(const void* data, size_t size, const std::wstring& output_path);

}  // namespace data
