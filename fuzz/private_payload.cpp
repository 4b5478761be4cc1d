// The private-data payload of code 72/73 lines (mode 0, colour 9).
// 1. Any text: when the decoder accepts it, encoding the payload it gives,
//    with the same keys, gives the text back (the decoding is exact).
// 2. Any payload: its encoding is accepted and gives it back.
// The encoder here is written from the line format, independently of the
// decoder.
//
// Input: the sender's key and the own key (a length byte, 0 to 15, then the
// bytes, each), then the text of 1; the payload of 2 is made from the text:
// its first byte is the kind, the next four the value, the rest the data.

#include <string>

#include "FuzzSupport.h"
#include "net/ChatSocket.h"

namespace {

std::string Encode(const PrivatePayload& payload, const std::string& senderKey, const std::string& ownKey)
{
    const std::size_t n = std::min(senderKey.size(), ownKey.size());
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>(senderKey[i] ^ ownKey[i]));
    const std::size_t length = 5 + payload.data.size();
    bytes.push_back(static_cast<char>(length & 0xFF));
    bytes.push_back(static_cast<char>(length >> 8 & 0xFF));
    bytes.push_back(static_cast<char>(payload.kind));
    const auto value = static_cast<std::uint32_t>(payload.value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    bytes += payload.data;
    const auto mask = static_cast<unsigned char>(senderKey[n - 1]);
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ mask);
        text.push_back(static_cast<char>('F' + (b >> 4)));
        text.push_back(static_cast<char>('K' + (b & 15)));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::string senderKey = in.Bytes(in.Byte() % 16);
    const std::string ownKey = in.Bytes(in.Byte() % 16);
    const std::string text = in.Rest();

    PrivatePayload payload;
    const bool accepted = CChatSocket::DecodePrivatePayload(text, senderKey, ownKey, payload);
    const std::size_t n = std::min(senderKey.size(), ownKey.size());
    if (accepted) {
        FUZZ_CHECK(n > 0, "accepted without keys");
        FUZZ_CHECK(payload.data.size() + 7 + n == text.size() / 2, "the data length");
        FUZZ_CHECK(Encode(payload, senderKey, ownKey) == text, "the accepted text is not the payload's encoding");
    }

    if (n == 0)
        return 0;
    PrivatePayload made;
    ByteReader p(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    made.kind = p.Byte();
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | p.Byte();
    made.value = static_cast<std::int32_t>(value);
    made.data = p.Rest();
    PrivatePayload back;
    FUZZ_CHECK(CChatSocket::DecodePrivatePayload(Encode(made, senderKey, ownKey), senderKey, ownKey, back),
               "an encoded payload is refused");
    FUZZ_CHECK(back == made, "an encoded payload came back changed");
    return 0;
}
