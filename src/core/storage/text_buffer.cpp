// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/text_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/storage/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mevro {

// A requested size of 0 still allocates one byte, while size_ stays 0, so view() is empty.
TextBuffer::TextBuffer(std::size_t size) : data_(new char[size == 0 ? 1 : size]), size_(size) {}

// leased_ is declared before size_ and is therefore already set when size_ reads it; data_ stays
// empty, so data() reads through the lease.
TextBuffer::TextBuffer(std::unique_ptr<LeasedFile> leased) : leased_(std::move(leased)), size_(leased_->size()) {}

namespace {

// Closes the descriptor when the scope ends, so every early return in readFile releases it.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

namespace {

// The rest of an open file, as far as its size said when it was opened (a file that grows
// meanwhile) or as far as it goes (one that shrinks).
std::optional<TextBuffer> readOpenFile(int fd, std::size_t size) {
  TextBuffer buffer(size);
  std::size_t got = 0;
  // Reads until `size` bytes arrived or the file ended; an interrupted read is retried. If the
  // file shrank from 100 to 60 bytes, the reads give 60 and then 0, and shrink(60) trims the
  // buffer.
  while (got < size) {
    const ssize_t n = ::read(fd, buffer.block() + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.shrink(got);
  return buffer;
}

// A regular file of at least `leaseFrom` bytes is mapped under a lease where it can be.
std::optional<TextBuffer> readFile(const std::filesystem::path& path, std::size_t leaseFrom) {
  Fd file{openRegularFile(path)};
  if (file.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return std::nullopt;
  // A negative st_size is taken as 0.
  const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // readFileBuffer passes SIZE_MAX, so no size reaches it and the file is always read;
  // loadFileBuffer passes kLeaseFrom. When map gives no lease, the bytes are read instead.
  if (size >= leaseFrom)
    if (auto leased = LeasedFile::map(file.fd, size)) return TextBuffer(std::move(leased));
  return readOpenFile(file.fd, size);
}

}  // namespace

int openRegularFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; once fstat shows a regular file the flag is
  // cleared, so reads block as usual. O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    error = errno;
  // On any error the descriptor is closed, and errno is restored after close, which could have
  // changed it.
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

std::optional<TextBuffer> readFileBuffer(const std::filesystem::path& path) { return readFile(path, SIZE_MAX); }

std::optional<TextBuffer> loadFileBuffer(const std::filesystem::path& path) { return readFile(path, kLeaseFrom); }

std::optional<SectionText> SectionText::open(const std::filesystem::path& path) {
  auto text = readFile(path, kScanLeaseFrom);
  if (!text) return std::nullopt;
  return SectionText(std::move(*text));
}

#if defined(MEVRO_X86_DISPATCH)
namespace {

// Thirty-two bytes at a time: the hit, or nullptr with `p` moved to where fewer than 32
// bytes are left.
MEVRO_TARGET_AVX2 const char* findEitherByteAvx2(const char*& p, const char* end, char a, char b) {
  const __m256i va = _mm256_set1_epi8(a);
  const __m256i vb = _mm256_set1_epi8(b);
  while (end - p >= 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(x, vb))));
    // Bit i of the mask is set when byte i matches either value; the lowest set bit is the first
    // hit.
    if (mask) return p + __builtin_ctz(mask);
    p += 32;
  }
  return nullptr;
}

}  // namespace
#endif

const char* findEitherByte(const char* p, const char* end, char a, char b) {
#if defined(MEVRO_X86_DISPATCH)
  // When AVX2 finds nothing, `p` (taken by reference) has moved past every full 32-byte block, so
  // the SSE2 and byte loops scan only the remaining tail.
  if (cpuHasAvx2())
    if (const char* hit = findEitherByteAvx2(p, end, a, b)) return hit;
#endif
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
    if (mask) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  for (; p != end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

namespace {

std::uint64_t lineBreaksIn64(const char* p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t breaks = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
    // Each 16-byte mask is shifted into its own quarter: a CR at byte 20 is bit 4 of the k = 1
    // mask and becomes bit 20.
    breaks |= std::uint64_t{mask} << (16 * k);
  }
  return breaks;
#else
  std::uint64_t breaks = 0;
  for (int i = 0; i < 64; ++i)
    if (p[i] == '\r' || p[i] == '\n') breaks |= std::uint64_t{1} << i;
  return breaks;
#endif
}

#if defined(MEVRO_X86_DISPATCH)
MEVRO_TARGET_AVX2 void lineBreakMasksAvx2(const char* p, std::size_t blocks, std::uint64_t* masks) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, cr), _mm256_cmpeq_epi8(x, lf))));
    const auto high = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(y, cr), _mm256_cmpeq_epi8(y, lf))));
    // The first 32 bytes give the low half of the 64-bit mask, the next 32 the high half.
    masks[b] = std::uint64_t{low} | std::uint64_t{high} << 32;
  }
}
#endif

}  // namespace

void lineBreakMasks(const char* p, std::size_t blocks, std::uint64_t* masks) {
#if defined(MEVRO_X86_DISPATCH)
  if (cpuHasAvx2()) return lineBreakMasksAvx2(p, blocks, masks);
#endif
  // Without AVX2 each 64-byte block goes through lineBreaksIn64.
  for (std::size_t b = 0; b < blocks; ++b) masks[b] = lineBreaksIn64(p + 64 * b);
}

const char* findHeaderStart(const char* p, const char* begin, const char* end) {
  while (p != end) {
    const void* hit = std::memchr(p, '#', static_cast<std::size_t>(end - p));
    if (!hit) return end;
    const char* q = static_cast<const char*>(hit);
    // A '#' counts only at the start of the text or right after a CR or LF; otherwise the search
    // resumes past it. In "a#b\n#c" the '#' at 1 follows 'a' and is skipped, and the one at 5 is
    // returned.
    if (q == begin || q[-1] == '\n' || q[-1] == '\r') return q;
    p = q + 1;
  }
  return end;
}

}  // namespace mevro
