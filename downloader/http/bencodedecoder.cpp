#include "bencodedecoder.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

BencodeDecoder::BencodeDecoder()
{
    dictionaryType();
}

QMetaType BencodeDecoder::dictionaryType()
{
    static const int id = qRegisterMetaType<Dictionary>("Dictionary");
    return QMetaType(id);
}

char BencodeDecoder::at(qsizetype position) const
{
    // The byte just past the content reads as 0; nothing ever asks further (see the callers).
    Q_ASSERT(position >= 0 && position <= m_content.size());
    return position < m_content.size() ? m_content.at(position) : '\0';
}

bool BencodeDecoder::parse(const QByteArray &content)
{
    m_content = content;
    m_position = 0;
    if (m_content.isEmpty())
        return false;
    Dictionary top;
    if (decodeDictionary(&top, 0) != Result::Decoded)
        return false;
    m_dictionary = top;
    return true;
}

BencodeDecoder::Result BencodeDecoder::decodeValue(QVariant *value, int depth)
{
    // The kinds are tried in this order, each from where the one before left the position.
    qint64 number = 0;
    Result r = decodeInteger(&number);
    if (r == Result::Decoded) {
        *value = number;
        return r;
    }
    QByteArray bytes;
    r = decodeByteString(&bytes);
    if (r == Result::Decoded) {
        *value = bytes;
        return r;
    }
    if (r == Result::Failed)
        return r;
    QList<QVariant> list;
    r = decodeList(&list, depth);
    if (r == Result::Decoded) {
        *value = list;
        return r;
    }
    if (r == Result::Failed)
        return r;
    Dictionary dictionary;
    r = decodeDictionary(&dictionary, depth);
    if (r == Result::Decoded) {
        *value = QVariant::fromValue(dictionary);
        return r;
    }
    return Result::Failed;
}

BencodeDecoder::Result BencodeDecoder::decodeInteger(qint64 *value)
{
    if (at(m_position) != 'i')
        return Result::NotHere;
    ++m_position;
    bool negative = false;
    bool digits = false;
    // Accumulated without an overflow check, wrapping as unsigned arithmetic does.
    quint64 number = 0;
    while (m_position < m_content.size()) {
        const char c = at(m_position);
        if (isDigit(c)) {
            digits = true;
            number = number * 10 + quint64(c - '0');
        } else if (!digits && c == '-' && !negative) {
            negative = true;
        } else if (digits && c == 'e') {
            ++m_position;
            break;
        } else {
            // "ie", "i-e", "i--5e", "i12x": not an integer; the position stays at the byte.
            return Result::NotHere;
        }
        ++m_position;
    }
    // The end of the content ends an integer that has digits; "i" or "i-" alone is none.
    if (!digits)
        return Result::NotHere;
    *value = qint64(negative ? 0 - number : number);
    return Result::Decoded;
}

BencodeDecoder::Result BencodeDecoder::decodeByteString(QByteArray *value)
{
    if (!isDigit(at(m_position)))
        return Result::NotHere;
    qint64 length = 0;
    while (m_position < m_content.size() && isDigit(at(m_position))) {
        length = length * 10 + (at(m_position) - '0');
        // A length past the end of the content can never be satisfied.
        if (length > m_content.size())
            return Result::Failed;
        ++m_position;
    }
    if (at(m_position) != ':')
        return Result::Failed;
    ++m_position;
    if (length > m_content.size() - m_position)
        return Result::Failed;
    *value = m_content.mid(m_position, length);
    m_position += length;
    return Result::Decoded;
}

BencodeDecoder::Result BencodeDecoder::decodeList(QList<QVariant> *value, int depth)
{
    if (at(m_position) != 'l')
        return Result::NotHere;
    if (depth >= maxDepth)
        return Result::Failed;
    ++m_position;
    QList<QVariant> list;
    do {
        if (at(m_position) == 'e') {
            ++m_position;
            break;
        }
        QVariant element;
        if (decodeValue(&element, depth + 1) != Result::Decoded)
            return Result::Failed;
        list.append(element);
    } while (m_position < m_content.size());
    *value = list;
    return Result::Decoded;
}

BencodeDecoder::Result BencodeDecoder::decodeDictionary(Dictionary *value, int depth)
{
    if (at(m_position) != 'd')
        return Result::NotHere;
    if (depth >= maxDepth)
        return Result::Failed;
    ++m_position;
    Dictionary dictionary;
    do {
        if (at(m_position) == 'e') {
            ++m_position;
            break;
        }
        QByteArray key;
        const Result keyResult = decodeByteString(&key);
        if (keyResult == Result::Failed)
            return Result::Failed;
        // A key that is no byte string ends the dictionary where it stands.
        if (keyResult == Result::NotHere)
            break;
        QVariant element;
        if (decodeValue(&element, depth + 1) != Result::Decoded)
            return Result::Failed;
        dictionary.insert(key, element);
    } while (m_position < m_content.size());
    *value = dictionary;
    return Result::Decoded;
}
