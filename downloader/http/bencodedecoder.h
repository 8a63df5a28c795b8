#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVariant>

// A bencoded dictionary: keys are raw bytes, ordered by their bytes.
using Dictionary = QMap<QByteArray, QVariant>;

// Decodes bencoded data (BitTorrent metainfo) into QVariants: integers as qint64, byte
// strings as QByteArray, lists as QList<QVariant>, dictionaries as Dictionary.
//
// The content is read as if one zero byte followed it, and never further: a declared
// string length past the end fails the parse, and so does nesting deeper than maxDepth.
class BencodeDecoder {
public:
    // Which value a key given twice in one dictionary keeps.
    enum class DuplicateKeys { LastWins, FirstWins };

    explicit BencodeDecoder(DuplicateKeys duplicates = DuplicateKeys::LastWins);

    bool parse(const QByteArray &content);
    // The top-level dictionary of the last successful parse.
    Dictionary dictionary() const { return m_dictionary; }

    // Whether the last parse read the content as the torrent library's strict decoder does:
    // every structure closed, every key a byte string, no integer of more than 20 digits, nesting
    // within strictDepth. Content this decoder reads leniently, that one refuses.
    bool strict() const { return m_strict; }
    static constexpr int strictDepth = 99;
    // The bytes of a top-level value as they stand in the content (a torrent's info
    // dictionary is hashed as written); empty when the key is not there.
    QByteArray rawValue(const QByteArray &key) const;
    // Whether a dictionary that starts within the top-level value of `key` has its keys out
    // of order or a key twice (the library refuses that in a version 2 info dictionary).
    bool keysOutOfOrderIn(const QByteArray &key) const;

    // Lists and dictionaries inside one another; real torrents need a handful.
    static constexpr int maxDepth = 200;

    // The Dictionary meta-type, registered under the name "Dictionary".
    static QMetaType dictionaryType();

private:
    enum class Result { Decoded, NotHere, Failed };

    char at(qsizetype position) const;
    Result decodeValue(QVariant *value, int depth);
    Result decodeInteger(qint64 *value);
    Result decodeByteString(QByteArray *value);
    Result decodeList(QList<QVariant> *value, int depth);
    Result decodeDictionary(Dictionary *value, int depth);

    QByteArray m_content;
    qsizetype m_position = 0;
    Dictionary m_dictionary;
    DuplicateKeys m_duplicates;
    bool m_strict = true;
    QMap<QByteArray, QPair<qsizetype, qsizetype>> m_topSpans; // start, length
    QList<qsizetype> m_unorderedDictionaries; // where each such dictionary starts
};
