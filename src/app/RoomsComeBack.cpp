/*
 * Stores, per identity, the rooms open at the last quit as one settings-store string and reads
 * them back. Each room becomes four space-separated fields: identity and name as lowercase hex,
 * then the number and the kind. Entries are joined by semicolons. Decode skips any entry that does
 * not read back whole. Take hands an identity its rooms and rewrites the store without them.
 */
#include "app/RoomsComeBack.h"

#include "framework/SettingsStore.h"

#include <QByteArray>
#include <QStringList>

namespace {

const char* const kSection = "Rooms";
const char* const kKey = "LastSession";

// Names are bytes from the server: hex keeps them whole in any store.
QString Hex(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
}

bool FromHex(const QString& text, std::string& bytes)
{
    static const QString digits = QStringLiteral("0123456789abcdef");
    // Only an even count of lowercase hex digits is accepted, which is the form toHex writes;
    // anything else rejects the whole entry.
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text)
        if (!digits.contains(c))
            return false;
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    bytes.assign(raw.constData(), std::size_t(raw.size()));
    return true;
}

} // namespace

QString CRoomsComeBack::Encode(const std::vector<OpenRoom>& rooms)
{
    QStringList entries;
    for (const OpenRoom& open : rooms)
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(Hex(open.identity), Hex(open.room.name))
                       .arg(open.room.number)
                       .arg(open.room.kind);
    return entries.join(QLatin1Char(';'));
}

std::vector<CRoomsComeBack::OpenRoom> CRoomsComeBack::Decode(const QString& text)
{
    std::vector<OpenRoom> rooms;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char(' '));
        if (fields.size() != 4)
            continue;
        OpenRoom open;
        bool numberOk = false;
        bool kindOk = false;
        open.room.number = fields[2].toInt(&numberOk);
        open.room.kind = fields[3].toInt(&kindOk);
        // An entry is dropped when a number does not parse, a field is not clean hex, or the
        // identity or name decodes empty.
        if (!numberOk || !kindOk || !FromHex(fields[0], open.identity) || !FromHex(fields[1], open.room.name)
            || open.identity.empty() || open.room.name.empty())
            continue;
        rooms.push_back(std::move(open));
    }
    return rooms;
}

void CRoomsComeBack::Remember(const std::vector<OpenRoom>& rooms)
{
    framework::SettingsStore::WriteProfileString(kSection, kKey, Encode(rooms));
}

std::vector<RoomInfo> CRoomsComeBack::Take(const std::string& identity)
{
    std::vector<OpenRoom> kept;
    std::vector<RoomInfo> taken;
    for (OpenRoom& open : Decode(framework::SettingsStore::GetProfileString(kSection, kKey))) {
        // Other identities' rooms are kept. Past kMaxRooms, further rooms of this identity are
        // neither taken nor kept.
        if (open.identity != identity)
            kept.push_back(std::move(open));
        else if (taken.size() < kMaxRooms)
            taken.push_back(std::move(open.room));
    }
    // The store is rewritten only when something was taken, which also drops the surplus past the
    // limit; if nothing was taken it stays as it was.
    if (!taken.empty())
        Remember(kept);
    return taken;
}
