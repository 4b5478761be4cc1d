/*
 * Keeps a bounded map from address to name, filled by Store and read back by address or by name.
 * Put stamps each entry from a rising clock and indexes it in byAge_ by that stamp, so the oldest
 * stamp goes first once the map grows past kMaxEntries. AddressOf rebuilds a name-to-address index
 * lazily after any Put marks it stale.
 */
#include "net/NicknameDirectory.h"

void CNicknameDirectory::Store(const std::vector<std::string_view>& fields, std::size_t first)
{
    for (std::size_t i = first; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos)
            break;
        const std::size_t open = field.find('<');
        if (open == std::string_view::npos)
            break;
        const std::size_t close = field.find('>', open + 1);
        if (close == std::string_view::npos)
            break;
        Put(field.substr(open + 1, close - open - 1), field.substr(0, colon));
    }
}

void CNicknameDirectory::Put(std::string_view address, std::string_view name)
{
    byNameValid_ = false;
    // An address stored again loses its old stamp and is re-indexed under a new one.
    auto at = byAddress_.find(address);
    if (at == byAddress_.end())
        at = byAddress_.emplace(std::string(address), Entry{}).first;
    else
        byAge_.erase(at->second.stamp);
    at->second.name.assign(name);
    // The entry just stored holds the newest stamp, so the eviction below never takes it.
    at->second.stamp = ++clock_;
    byAge_.emplace(clock_, at);
    if (byAddress_.size() > kMaxEntries) {
        const auto oldest = byAge_.begin();
        byAddress_.erase(oldest->second);
        byAge_.erase(oldest);
    }
}

std::string CNicknameDirectory::AddressOf(const std::string& pseudo) const
{
    if (!byNameValid_) {
        byName_.clear();
        byName_.reserve(byAddress_.size());
        for (const auto& [address, entry] : byAddress_)
            byName_.emplace(entry.name, address);  // keeps the first address of a name
        byNameValid_ = true;
    }
    const auto found = byName_.find(pseudo);
    return found == byName_.end() ? std::string() : found->second;
}

std::vector<std::string> CNicknameDirectory::Addresses() const
{
    std::vector<std::string> out;
    out.reserve(byAddress_.size());
    for (const auto& entry : byAddress_)
        out.push_back(entry.first);
    return out;
}

std::vector<std::string> CNicknameDirectory::Names() const
{
    std::vector<std::string> out;
    out.reserve(byAddress_.size());
    for (const auto& entry : byAddress_)
        out.push_back(entry.second.name);
    return out;
}
