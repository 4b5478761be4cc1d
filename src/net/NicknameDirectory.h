#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The nickname directory of one connection: which address goes with which
// pseudonym, filled by code 330 and read when a friend list (code 332)
// arrives. Entries are kept in ascending order of the addresses' unsigned
// byte values.
//
// Each entry costs a logarithmic insertion, so a huge line never stalls the
// caller. The directory is bounded: past kMaxEntries addresses, those stored
// longest ago go first. A friend list names a few hundred people at most,
// and a friend's entry is sent again when the friend comes online, so the
// bound only ever drops the leftovers of a flood.
class CNicknameDirectory {
public:
    static constexpr std::size_t kMaxEntries = 10000;

    // Stores the entries "name:...<address>..." of fields[first...], in
    // order, up to the first field without ':' or without a '<' followed by
    // a '>'. An address already present takes the new name.
    void Store(const std::vector<std::string_view>& fields, std::size_t first);

    // The address of the first entry, in address order, whose name equals
    // pseudo; empty when there is none.
    std::string AddressOf(const std::string& pseudo) const;

    // The addresses in order, and the names that go with them.
    std::vector<std::string> Addresses() const;
    std::vector<std::string> Names() const;
    std::size_t Size() const { return byAddress_.size(); }

private:
    struct Entry {
        std::string name;
        std::uint64_t stamp = 0;  // when the entry was last stored
    };
    using ByAddress = std::map<std::string, Entry, std::less<>>;

    void Put(std::string_view address, std::string_view name);

    ByAddress byAddress_;  // std::string orders bytes as unsigned char
    std::map<std::uint64_t, ByAddress::iterator> byAge_;  // oldest first
    std::uint64_t clock_ = 0;
    // Name -> address of its first entry, built on the first look-up after a change.
    mutable std::unordered_map<std::string, std::string> byName_;
    mutable bool byNameValid_ = false;
};
