/* libcrypto check: MD5 of RFC 1321's test strings, and its block function driven by
 * hand (the same padding compressed through MD5_Transform gives the same state). */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <stdio.h>
#include <string.h>

static void to_hex(const unsigned char* digest, char* out) {
  int i;
  for (i = 0; i < MD5_DIGEST_LENGTH; ++i) sprintf(out + 2 * i, "%02x", digest[i]);
}

int main(void) {
  static const struct {
    const char* text;
    const char* md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  unsigned char digest[MD5_DIGEST_LENGTH], block[MD5_CBLOCK];
  char hex[2 * MD5_DIGEST_LENGTH + 1];
  MD5_CTX ctx;
  size_t i;
  int failures = 0;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    MD5((const unsigned char*)cases[i].text, strlen(cases[i].text), digest);
    to_hex(digest, hex);
    if (strcmp(hex, cases[i].md5) != 0) {
      printf("MD5(\"%s\") = %s, expected %s\n", cases[i].text, hex, cases[i].md5);
      ++failures;
    }
  }
  /* "abc" padded by hand: one block, length 24 bits. */
  memset(block, 0, sizeof block);
  memcpy(block, "abc", 3);
  block[3] = 0x80;
  block[56] = 24;
  MD5_Init(&ctx);
  MD5_Transform(&ctx, block);
  if (ctx.A != 0x98500190u || ctx.B != 0xb04fd23cu || ctx.C != 0x7d3f96d6u ||
      ctx.D != 0x727fe128u) {
    printf("MD5_Transform state %08x %08x %08x %08x\n", (unsigned)ctx.A, (unsigned)ctx.B,
           (unsigned)ctx.C, (unsigned)ctx.D);
    ++failures;
  }
  if (failures == 0) printf("libcrypto: MD5 and MD5_Transform agree with RFC 1321\n");
  return failures != 0;
}
