// The stand-in's notion of a file of the maker: one that carries an entry of the maker's
// private certificate type (the real library also checks the signature itself).
#pragma once

namespace product {

bool CarriesMakerCertificate(const wchar_t* path);

}  // namespace product
