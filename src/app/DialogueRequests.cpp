/*
 * Keeps, per connection id, the queue of stranger requests and the senders blocked until a given
 * time. Expiry is lazy: every lookup through Find first drops requests older than kLifetime and
 * blocks that have run out. Expire does the same for all connections so a timer can learn which
 * queues changed, and UntilNextExpiry tells it when to fire. Requests are matched by the sender's
 * key; DropRequests and Forget clear a connection when it goes down or its room window closes.
 */
#include "app/DialogueRequests.h"

#include <algorithm>

CDialogueRequests::CDialogueRequests(Now now)
    : m_now(std::move(now))
{
}

CDialogueRequests::Connection* CDialogueRequests::Find(int connectionId)
{
    const auto it = m_connections.find(connectionId);
    if (it == m_connections.end())
        return nullptr;
    // Expiring here means every query sees only live requests and blocks, whether or not Expire
    // has run lately.
    ExpireIn(it->second, m_now());
    return &it->second;
}

CDialogueRequests::Request* CDialogueRequests::FindRequest(Connection& connection, const std::string& key)
{
    const auto it = std::find_if(connection.requests.begin(), connection.requests.end(),
                                 [&key](const Request& request) { return request.sender.key == key; });
    return it == connection.requests.end() ? nullptr : &*it;
}

bool CDialogueRequests::ExpireIn(Connection& connection, Clock::time_point now)
{
    // A block ends exactly at its time: one set with kBlockTime of an hour is gone from that hour
    // on.
    std::erase_if(connection.blockedUntil, [now](const auto& block) { return block.second <= now; });
    // Returns true only when requests went; blocks running out alone do not count as a change.
    return std::erase_if(connection.requests,
                         [now](const Request& request) { return now - request.arrived >= kLifetime; }) > 0;
}

bool CDialogueRequests::IsBlocked(int connectionId, const std::string& key)
{
    Connection* connection = Find(connectionId);
    return connection && connection->blockedUntil.contains(key);
}

bool CDialogueRequests::IsWaiting(int connectionId, const std::string& key)
{
    Connection* connection = Find(connectionId);
    return connection && FindRequest(*connection, key);
}

CDialogueRequests::Outcome CDialogueRequests::Hold(int connectionId, const ChatUser& sender, bool infoKnown, int mode,
                                                   int colour, const std::string& text)
{
    // Find only expires an existing connection; operator[] then creates the connection when it is
    // new.
    Find(connectionId); // expires what is due
    Connection& connection = m_connections[connectionId];
    if (connection.blockedUntil.contains(sender.key))
        return Dropped;
    if (Request* request = FindRequest(connection, sender.key)) {
        // The bound is per request: the 51st line from a waiting sender is dropped while the
        // request itself stays.
        if (request->lines.size() >= kMaxLines)
            return Dropped;
        request->lines.push_back({mode, colour, text});
        return Added;
    }
    // Only new senders count against kMaxRequests, so requests already waiting keep taking lines
    // when the queue is full.
    if (connection.requests.size() >= kMaxRequests)
        return Dropped;
    Request& request = connection.requests.emplace_back();
    request.sender = sender;
    request.infoKnown = infoKnown;
    request.lines.push_back({mode, colour, text});
    // The arrival time is that of the first line; later lines do not extend the request's life.
    request.arrived = m_now();
    return Opened;
}

bool CDialogueRequests::TakeInfo(int connectionId, const ChatUser& info)
{
    Connection* connection = Find(connectionId);
    Request* request = connection ? FindRequest(*connection, info.key) : nullptr;
    if (!request)
        return false;
    // Only status, age, sex and town are copied; the key and pseudonym stay as they came with the
    // first line.
    request->sender.status = info.status;
    request->sender.age = info.age;
    request->sender.sex = info.sex;
    request->sender.town = info.town;
    request->infoKnown = true;
    return true;
}

const std::vector<CDialogueRequests::Request>& CDialogueRequests::Waiting(int connectionId)
{
    // A static empty vector lets a reference be returned for an unknown connection; a returned
    // queue reference lasts only until that queue next changes.
    static const std::vector<Request> none;
    const Connection* connection = Find(connectionId);
    return connection ? connection->requests : none;
}

std::optional<CDialogueRequests::Request> CDialogueRequests::Take(int connectionId, const std::string& key)
{
    Connection* connection = Find(connectionId);
    if (!connection)
        return std::nullopt;
    const auto it = std::find_if(connection->requests.begin(), connection->requests.end(),
                                 [&key](const Request& request) { return request.sender.key == key; });
    if (it == connection->requests.end())
        return std::nullopt;
    Request request = std::move(*it);
    connection->requests.erase(it);
    return request;
}

void CDialogueRequests::Block(int connectionId, const std::string& key)
{
    // Any waiting request of the sender is discarded first; blocking again resets the block to
    // kBlockTime from now.
    Take(connectionId, key);
    m_connections[connectionId].blockedUntil[key] = m_now() + kBlockTime;
}

std::vector<int> CDialogueRequests::Expire()
{
    std::vector<int> changed;
    const Clock::time_point now = m_now();
    for (auto& [connectionId, connection] : m_connections)
        if (ExpireIn(connection, now))
            changed.push_back(connectionId);
    return changed;
}

std::optional<CDialogueRequests::Clock::duration> CDialogueRequests::UntilNextExpiry() const
{
    std::optional<Clock::time_point> first;
    for (const auto& [connectionId, connection] : m_connections)
        if (!connection.requests.empty() && (!first || connection.requests.front().arrived < *first))
            first = connection.requests.front().arrived;
    if (!first)
        return std::nullopt;
    // Clamped to zero, so an overdue request asks for an immediate expiry rather than a negative
    // delay.
    return std::max(*first + kLifetime - m_now(), Clock::duration::zero());
}

void CDialogueRequests::DropRequests(int connectionId)
{
    if (const auto it = m_connections.find(connectionId); it != m_connections.end())
        it->second.requests.clear();
}

void CDialogueRequests::Forget(int connectionId)
{
    m_connections.erase(connectionId);
}
