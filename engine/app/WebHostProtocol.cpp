/*
 * Turns messages into length-prefixed bytes and back. encode() and next() must handle the fields
 * in the same order and widths, so a change to one needs the same change in the other. On the
 * reading side, feed() collects bytes in pieces of any size, and next() parses one frame at a time
 * through a bounds-checked cursor. A malformed frame breaks the reader for good, because the start
 * of the following frame can no longer be relied on.
 */
#include "app/WebHostProtocol.h"

namespace engine::platform::webhost {

namespace {

// Kind, view, ask, flag, sandboxed, the four rectangle values and window: 35 bytes. Two empty
// strings add their 4-byte lengths, making 43 the shortest valid body.
constexpr std::size_t kFixedBytes = 1 + 4 + 4 + 1 + 1 + 4 * 4 + 8;

// Lowest byte first: 300 in 4 bytes is written as 2c 01 00 00.
void putInt(std::vector<char>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putString(std::vector<char>& out, const std::string& s) {
    putInt(out, s.size(), 4);
    out.insert(out.end(), s.begin(), s.end());
}

// A cursor over bytes it does not own; the buffer behind it must not change while it is in use.
class Fields {
public:
    Fields(const char* at, std::size_t n) : _at(at), _left(n) {}
    bool take(std::uint64_t& v, int bytes) {
        if (_left < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        // Without the unsigned char step, a byte of 0x80 or more could be sign-extended and fill
        // the higher bits.
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(_at[i])) << (8 * i);
        _at += bytes;
        _left -= bytes;
        return true;
    }
    bool take(std::string& s) {
        std::uint64_t n = 0;
        // The length comes from the peer, so it is checked against what is left before any byte is
        // copied.
        if (!take(n, 4) || n > _left) return false;
        s.assign(_at, n);
        _at += n;
        _left -= n;
        return true;
    }
    bool done() const { return _left == 0; }

private:
    const char* _at;
    std::size_t _left;
};

// Relies on Init and Log being the first and last kinds with no gaps between; a kind added after
// Log would be refused.
bool knownKind(std::uint64_t k) {
    return k >= static_cast<std::uint64_t>(Kind::Init) && k <= static_cast<std::uint64_t>(Kind::Log);
}

}  // namespace

bool encode(const Message& m, std::vector<char>& out) {
    const std::size_t body = kFixedBytes + 4 + m.text.size() + 4 + m.text2.size();
    // The limit includes the 4-byte prefix, so both texts together may hold at most 1048529 bytes.
    if (body + 4 > kMaxMessageBytes) return false;
    out.reserve(out.size() + body + 4);
    putInt(out, body, 4);
    putInt(out, static_cast<std::uint8_t>(m.kind), 1);
    putInt(out, m.view, 4);
    putInt(out, m.ask, 4);
    putInt(out, m.flag ? 1 : 0, 1);
    putInt(out, m.sandboxed ? 1 : 0, 1);
    for (std::int32_t v : {m.x, m.y, m.w, m.h}) putInt(out, static_cast<std::uint32_t>(v), 4);
    putInt(out, m.window, 8);
    putString(out, m.text);
    putString(out, m.text2);
    return true;
}

void MessageReader::feed(const char* bytes, std::size_t n) {
    if (_broken || n == 0) return;
    // What was read already goes before the buffer grows.
    if (_read > 0 && _read == _buffer.size()) {
        _buffer.clear();
        _read = 0;
    } else if (_read > 64 * 1024) {
        // Erasing moves the unread tail to the front, so it waits until more than 65536 read bytes
        // have piled up.
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_read));
        _read = 0;
    }
    _buffer.insert(_buffer.end(), bytes, bytes + n);
}

bool MessageReader::next(Message& m) {
    if (_broken) return false;
    const std::size_t available = _buffer.size() - _read;
    if (available < 4) return false;
    std::uint64_t length = 0;
    Fields header(_buffer.data() + _read, 4);
    header.take(length, 4);
    // Judged from the prefix alone, so an impossible length fails at once and the reader does not
    // gather bytes for it.
    if (length + 4 > kMaxMessageBytes || length < kFixedBytes + 8) {
        _broken = true;
        return false;
    }
    // Nothing has been consumed yet, so the prefix is read again next time; a body of 43 needs 47
    // bytes available.
    if (available < 4 + length) return false;
    Fields f(_buffer.data() + _read + 4, length);
    std::uint64_t kind = 0, view = 0, ask = 0, flag = 0, sandboxed = 0, window = 0;
    std::uint64_t rect[4] = {};
    Message out;
    bool ok = f.take(kind, 1) && knownKind(kind) && f.take(view, 4) && f.take(ask, 4) && f.take(flag, 1) &&
              f.take(sandboxed, 1);
    for (auto& v : rect) ok = ok && f.take(v, 4);
    // done() refuses leftover bytes: the fields must fill the stated length exactly.
    ok = ok && f.take(window, 8) && f.take(out.text) && f.take(out.text2) && f.done();
    if (!ok) {
        _broken = true;
        return false;
    }
    out.kind = static_cast<Kind>(kind);
    out.view = static_cast<std::uint32_t>(view);
    out.ask = static_cast<std::uint32_t>(ask);
    out.flag = flag != 0;
    out.sandboxed = sandboxed != 0;
    out.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect[0]));
    out.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect[1]));
    out.w = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect[2]));
    out.h = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect[3]));
    out.window = window;
    // Consumed only after every field parsed; on each false return `m` is left as it was.
    _read += 4 + length;
    m = std::move(out);
    return true;
}

}  // namespace engine::platform::webhost
