/*
 * Finds the end of a request's head, then follows its body until the last byte that belongs to it.
 * scanHead applies the limits and gives the offsets of the head; the BodyFraming constructor looks
 * up the framing headers in it with findHeader and picks the starting state. feed then runs a
 * state machine whose place is kept in members, so the body may arrive cut at any byte. Done and
 * Bad are final: once there, feed takes nothing more.
 */
#include "server/api/framing.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace server {
namespace {

// Just past the first empty line (CRLF or a bare LF), or npos.
size_t headEnd(std::string_view b) {
  for (size_t nl = b.find('\n'); nl != std::string_view::npos; nl = b.find('\n', nl + 1)) {
    if (nl + 1 < b.size() && b[nl + 1] == '\n') return nl + 2;
    if (nl + 2 < b.size() && b[nl + 1] == '\r' && b[nl + 2] == '\n') return nl + 3;
  }
  return std::string_view::npos;
}

// "\r" is among the trimmed characters because lines are cut at their LF and may still end in a
// CR.
std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr size_t kMaxSizeDigits = 15;      // chunk sizes stay far below 2^60
constexpr size_t kMaxTrailerLine = 16384;

}  // namespace

HeadScan scanHead(std::string_view bytes, const HeadLimits& limits, size_t& lead, size_t& end) {
  // With nothing but line breaks so far, find_first_not_of gives npos; min turns that into the
  // full size and the scan goes on with an empty view.
  lead = std::min(bytes.find_first_not_of("\r\n"), bytes.size());
  std::string_view b = bytes.substr(lead);
  size_t at = headEnd(b);
  // While the head is unfinished this is all that has arrived, so a head that never ends is still
  // refused once it passes the cap.
  size_t upTo = std::min(at, b.size());
  if (upTo > limits.maxBytes) return HeadScan::TooLarge;
  // The request line and each header end in a line feed; the blank line is not counted.
  auto lines = static_cast<size_t>(std::count(b.begin(), b.begin() + static_cast<ptrdiff_t>(upTo), '\n'));
  // A whole head of N headers holds N + 2 line feeds: the request line's, one for each header and
  // the blank line's. An unfinished one has no blank line yet, so with a limit of 64 the bounds
  // are 66 and 65.
  if (lines > limits.maxHeaders + (at == std::string_view::npos ? 1 : 2)) return HeadScan::TooManyHeaders;
  if (at == std::string_view::npos) return HeadScan::Incomplete;
  end = lead + at;
  return HeadScan::Ok;
}

bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The name must fill the text before the colon exactly, so a space ahead of the colon prevents a
// match. `found` is left untouched when nothing matches.
bool findHeader(std::string_view head, std::string_view name, HeaderLine& found) {
  size_t nl = head.find('\n');  // past the request line
  while (nl != std::string_view::npos && nl + 1 < head.size()) {
    size_t from = nl + 1;
    nl = head.find('\n', from);
    std::string_view text = head.substr(from, nl == std::string_view::npos ? head.npos : nl - from);
    size_t colon = text.find(':');
    if (colon != std::string_view::npos && sameWord(text.substr(0, colon), name)) {
      found.value = trim(text.substr(colon + 1));
      found.from = from;
      found.to = nl == std::string_view::npos ? head.size() : nl + 1;
      return true;
    }
  }
  return false;
}

// Transfer-Encoding is looked up first, and when present Content-Length is not read. With neither
// header the defaults stand, Kind::None and State::Done, so the body is complete before any feed.
BodyFraming::BodyFraming(std::string_view head) {
  HeaderLine h;
  if (findHeader(head, "Transfer-Encoding", h)) {
    std::string_view v = h.value;
    kind_ = sameWord(v, "chunked") ? Kind::Chunked : Kind::Unframed;
    state_ = kind_ == Kind::Chunked ? State::Size : State::Done;
    return;
  }
  if (!findHeader(head, "Content-Length", h)) return;
  std::string_view v = h.value;
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    kind_ = Kind::Unframed;
    return;
  }
  kind_ = Kind::Length;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (char c : v) {
    auto d = static_cast<uint64_t>(c - '0');
    // Sticks at the maximum instead of wrapping round, so a huge declared length can't turn into a
    // small one.
    length_ = length_ > (kMax - d) / 10 ? kMax : length_ * 10 + d;
  }
  state_ = length_ == 0 ? State::Done : State::Data;
}

size_t BodyFraming::feed(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && state_ != State::Done && state_ != State::Bad) {
    char c = bytes[i];
    switch (state_) {
      case State::Size:
        if (int d = hexDigit(c); d >= 0) {
          // Leading zeros count as digits too.
          if (++sizeDigits_ > kMaxSizeDigits) {
            state_ = State::Bad;
            break;
          }
          length_ = length_ * 16 + static_cast<uint64_t>(d);
          ++i;
        } else {
          // The character is not consumed: SizeExt must see it, as it may be the LF that ends the
          // line. A line without a single digit is malformed.
          state_ = sizeDigits_ == 0 ? State::Bad : State::SizeExt;
        }
        break;
      case State::SizeExt:  // chunk extensions and the line's CR, up to its LF
        if (c == '\n') {
          // A chunk of size 0 is the last one, and only trailer lines follow it.
          state_ = length_ == 0 ? State::Trailer : State::Data;
          lineBytes_ = 0;
        } else if (++lineBytes_ > kMaxTrailerLine) {
          state_ = State::Bad;
          break;
        }
        ++i;
        break;
      case State::Data: {
        // Taking no more than `length_` leaves the bytes of a following request unread.
        auto n = static_cast<size_t>(std::min<uint64_t>(length_, bytes.size() - i));
        i += n;
        length_ -= n;
        decoded_ += n;
        if (length_ == 0) state_ = kind_ == Kind::Length ? State::Done : State::DataCr;
        break;
      }
      case State::DataCr:
        state_ = c == '\r' ? State::DataLf : State::Bad;
        ++i;
        break;
      case State::DataLf:
        // The counters are cleared for the next size line. "5\r\nhello\r\n0\r\n\r\n" passes here
        // once, with `decoded_` at 5, then reads size 0 and ends in Trailer.
        state_ = c == '\n' ? State::Size : State::Bad;
        sizeDigits_ = 0;
        length_ = 0;
        lineBytes_ = 0;
        ++i;
        break;
      case State::Trailer:  // trailer lines up to an empty one
        if (c == '\n') {
          // CRs are not counted, so "\r\n" alone is an empty line and completes the body.
          state_ = lineBytes_ == 0 ? State::Done : State::Trailer;
          lineBytes_ = 0;
        } else if (c != '\r' && ++lineBytes_ > kMaxTrailerLine) {
          state_ = State::Bad;
          break;
        }
        ++i;
        break;
      default:
        break;
    }
  }
  return i;
}

}  // namespace server
