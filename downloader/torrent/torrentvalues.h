#pragma once

#include "torrentstatus.h"

#include <QByteArray>
#include <QString>

#include <string>

#include <libtorrent/info_hash.hpp>
#include <libtorrent/torrent_status.hpp>

// The library's values as the session's Qt values, and back: what the wrapper converts at its
// boundary. Included only by the session's own sources.
namespace TorrentValues {

// The 20-byte info-hash a torrent is known by: its SHA-1 (v1) hash, which trackers and other
// clients know it by too; a v2-only torrent has none and gives its truncated v2 hash.
QByteArray hashKey(const lt::info_hash_t &hashes);
bool sameTorrent(const lt::info_hash_t &a, const lt::info_hash_t &b);
// Whether the file holds resume data of the torrent (and not of another one of the same name).
bool holdsResumeDataOf(const QString &filePath, const lt::info_hash_t &torrent);

QString fromStd(const std::string &s);
// A path as the library takes it: in the file system's encoding.
std::string localPath(const QString &path);

// The torrent's status; its error, if any, with the file it concerns and whether the disk
// was full.
TorrentStatus status(const lt::torrent_status &st);

} // namespace TorrentValues
