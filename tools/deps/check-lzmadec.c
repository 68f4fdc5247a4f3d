/* Proves liblzmadec.a decodes: check-lzmadec FILE.lzma ORIGINAL decodes the .lzma
   ("LZMA alone": 5 property bytes, 8-byte size, raw stream) with the one-call
   LzmaDecode and compares the result with ORIGINAL. Exit code 0 on a match. */
#include <LzmaDec.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* LzmaDecode gets its working memory through this pair; the allocator pointer goes unused because
   malloc and free need no state. */
static void *alloc_fn(ISzAllocPtr p, size_t size) { (void)p; return malloc(size); }
static void free_fn(ISzAllocPtr p, void *address) { (void)p; free(address); }

/* Returns a malloc'd buffer with the number of bytes read in *size, or NULL with *size untouched
   when the file does not open. */
static unsigned char *read_file(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
    unsigned char *data;
    long length;
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    length = ftell(f);
    fseek(f, 0, SEEK_SET);
    /* An empty file still gets one byte, since malloc(0) may return NULL and main would take that
       for an unreadable file. */
    data = malloc(length > 0 ? (size_t)length : 1);
    *size = fread(data, 1, (size_t)length, f);
    fclose(f);
    return data;
}

int main(int argc, char **argv)
{
    const ISzAlloc alloc = { alloc_fn, free_fn };
    size_t packed_size = 0, original_size = 0;
    unsigned char *packed, *original, *output;
    SizeT dest_len, src_len;
    ELzmaStatus status;
    SRes res;

    if (argc != 3) return 2;
    packed = read_file(argv[1], &packed_size);
    original = read_file(argv[2], &original_size);
    /* The header takes 5 + 8 = 13 bytes; a shorter file would make the src_len subtraction below
       wrap around. */
    if (!packed || !original || packed_size < LZMA_PROPS_SIZE + 8) {
        printf("lzma check: cannot read input files\n");
        return 1;
    }
    output = malloc(original_size + 1);
    /* On entry the room in the output, on return the number of bytes decoded. */
    dest_len = original_size;
    src_len = packed_size - LZMA_PROPS_SIZE - 8;
    /* The stream's own size field is skipped, not read: the expected length comes from ORIGINAL.
       LZMA_FINISH_ANY lets decoding stop at that limit without an end mark. */
    res = LzmaDecode(output, &dest_len, packed + LZMA_PROPS_SIZE + 8, &src_len,
                     packed, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
    if (res != SZ_OK || dest_len != original_size || memcmp(output, original, original_size)) {
        printf("lzma check: decode failed (res %d, status %d, %lu of %lu bytes)\n", (int)res,
               (int)status, (unsigned long)dest_len, (unsigned long)original_size);
        return 1;
    }
    printf("ok: LzmaDecode restored %lu bytes\n", (unsigned long)dest_len);
    return 0;
}
