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
    BencodeDecoder();

    bool parse(const QByteArray &content);
    // The top-level dictionary of the last successful parse.
    Dictionary dictionary() const { return m_dictionary; }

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
};
