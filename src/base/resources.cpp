/*
 * Locates an embedded resource in the loaded module and can translate its memory address into an
 * offset in the module's file. FindResourceBytes makes the view, and ResourceFileRange walks the
 * PE headers to find the section around it.
 */
#include "base/resources.h"

namespace base {

ResourceView FindResourceBytes(const wchar_t* type, int id, HMODULE module) {
  ResourceView view;
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!info) return view;
  HGLOBAL loaded = ::LoadResource(module, info);
  if (!loaded) return view;
  view.data = static_cast<const unsigned char*>(::LockResource(loaded));
  view.size = view.data ? ::SizeofResource(module, info) : 0;
  return view;
}

bool ResourceFileRange(HMODULE module, const ResourceView& view, FileRange* range) {
  if (!module) module = ::GetModuleHandleW(nullptr);
  // A data-file mapping is marked in the handle's low bits and has no section layout.
  const auto base = reinterpret_cast<ULONG_PTR>(module);
  if (!view.found() || (base & 3) != 0) return false;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  const auto address = reinterpret_cast<ULONG_PTR>(view.data);
  if (address < base) return false;
  // Section headers give addresses relative to the module base, so the view's address is made
  // relative too.
  const ULONG_PTR rva = address - base;
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const ULONG_PTR start = section->VirtualAddress;
    if (rva < start || rva - start + view.size > section->SizeOfRawData) continue;
    // With a section at address 0x5000 and file position 0x3C00, a resource at 0x5120 lies at file
    // offset 0x3D20.
    range->offset = static_cast<unsigned long>(section->PointerToRawData + (rva - start));
    range->size = static_cast<unsigned long>(view.size);
    return true;
  }
  return false;
}

}  // namespace base
