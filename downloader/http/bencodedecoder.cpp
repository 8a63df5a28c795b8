/*
 * Decodes bencoded content by recursive descent: parse() resets the state and enters the top-level
 * dictionary, whose values, lists and inner dictionaries are decoded with a growing depth. All
 * steps share one position and answer Decoded, NotHere (this kind does not start here) or Failed
 * (the whole parse ends). On the way they note where top-level values lie and which dictionaries
 * have unordered keys; rawValue() and keysOutOfOrderIn() look these up later. Some truncated
 * content still decodes, but clears the strict flag.
 */
#include "bencodedecoder.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

BencodeDecoder::BencodeDecoder(DuplicateKeys duplicates) : m_duplicates(duplicates)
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
    // The 0 matches no type letter, digit or colon, so truncated content fails the ordinary
    // comparisons without end checks of their own.
    return position < m_content.size() ? m_content.at(position) : '\0';
}

bool BencodeDecoder::parse(const QByteArray &content)
{
    // Kept after the parse, because the recorded spans are offsets into it.
    m_content = content;
    m_position = 0;
    m_dictionary.clear();
    m_strict = true;
    m_topSpans.clear();
    m_unorderedDictionaries.clear();
    if (m_content.isEmpty())
        return false;
    // Decoded into a local, so a failed parse leaves m_dictionary empty. Spans noted before the
    // failure stay, so check the result of parse() before asking for raw values.
    Dictionary top;
    if (decodeDictionary(&top, 0) != Result::Decoded)
        return false;
    m_dictionary = top;
    return true;
}

QByteArray BencodeDecoder::rawValue(const QByteArray &key) const
{
    const auto span = m_topSpans.constFind(key);
    if (span == m_topSpans.cend())
        return QByteArray();
    return m_content.mid(span->first, span->second);
}

bool BencodeDecoder::keysOutOfOrderIn(const QByteArray &key) const
{
    const auto span = m_topSpans.constFind(key);
    if (span == m_topSpans.cend())
        return false;
    for (const qsizetype start : m_unorderedDictionaries) {
        // A value at 10 of length 5 covers starts 10 to 14, so the value itself and dictionaries
        // nested in it count. The top-level dictionary starts at 0, before every value, and never
        // does.
        if (start >= span->first && start < span->first + span->second)
            return true;
    }
    return false;
}

BencodeDecoder::Result BencodeDecoder::decodeValue(QVariant *value, int depth)
{
    // The kinds are tried in this order, each from where the one before left the position.
    qint64 number = 0;
    // NotHere can leave the position past the 'i': "ile" goes on at the 'l' and gives an empty
    // list.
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
    // A value is required here, so no matching kind is a failure: "d1:ae" has a key without a
    // value and fails the parse.
    return Result::Failed;
}

BencodeDecoder::Result BencodeDecoder::decodeInteger(qint64 *value)
{
    if (at(m_position) != 'i')
        return Result::NotHere;
    ++m_position;
    bool negative = false;
    bool digits = false;
    int digitCount = 0;
    // Accumulated without an overflow check, wrapping as unsigned arithmetic does.
    quint64 number = 0;
    while (m_position < m_content.size()) {
        const char c = at(m_position);
        if (isDigit(c)) {
            digits = true;
            // The strict decoder refuses an integer of more than 20 digits.
            if (++digitCount > 20)
                m_strict = false;
            // "i-42e" collects 42 and negates it at the 'e'. "i18446744073709551615e" has 20
            // digits, so it stays strict, and becomes -1 as a qint64.
            number = number * 10 + quint64(c - '0');
        } else if (!digits && c == '-' && !negative) {
            negative = true;
        } else if (digits && c == 'e') {
            ++m_position;
            *value = qint64(negative ? 0 - number : number);
            return Result::Decoded;
        } else {
            // "ie", "i-e", "i--5e", "i12x": not an integer; the position stays at the byte.
            return Result::NotHere;
        }
        ++m_position;
    }
    // The end of the content ends an integer that has digits; "i" or "i-" alone is none.
    if (!digits)
        return Result::NotHere;
    m_strict = false;
    *value = qint64(negative ? 0 - number : number);
    return Result::Decoded;
}

BencodeDecoder::Result BencodeDecoder::decodeByteString(QByteArray *value)
{
    if (!isDigit(at(m_position)))
        return Result::NotHere;
    qint64 length = 0;
    while (m_position < m_content.size() && isDigit(at(m_position))) {
        // Checking after each digit also keeps the length from overflowing: in 20 bytes of
        // content, "999:" fails at its second digit, as 99 > 20.
        length = length * 10 + (at(m_position) - '0');
        // A length past the end of the content can never be satisfied.
        if (length > m_content.size())
            return Result::Failed;
        ++m_position;
    }
    if (at(m_position) != ':')
        return Result::Failed;
    ++m_position;
    // Compared with what is left after the colon: "4:abc" has 3 bytes left and fails, while "0:"
    // is a valid empty string.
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
    // The top-level dictionary has depth 0, so depths 0 to 198 may hold a further level, 199 is
    // the deepest, and 0 to 98 stay strict. The limit bounds the recursion.
    if (depth >= maxDepth)
        return Result::Failed;
    if (depth >= strictDepth)
        m_strict = false;
    ++m_position;
    QList<QVariant> list;
    // The body runs before the end test: a list cut off right after its 'l' fails for want of an
    // element, while one cut off after a complete element is kept.
    do {
        if (at(m_position) == 'e') {
            ++m_position;
            *value = list;
            return Result::Decoded;
        }
        QVariant element;
        if (decodeValue(&element, depth + 1) != Result::Decoded)
            return Result::Failed;
        list.append(element);
    } while (m_position < m_content.size());
    // The content ended before the list did.
    m_strict = false;
    *value = list;
    return Result::Decoded;
}

BencodeDecoder::Result BencodeDecoder::decodeDictionary(Dictionary *value, int depth)
{
    if (at(m_position) != 'd')
        return Result::NotHere;
    if (depth >= maxDepth)
        return Result::Failed;
    if (depth >= strictDepth)
        m_strict = false;
    const qsizetype start = m_position;
    ++m_position;
    Dictionary dictionary;
    QByteArray previousKey;
    bool ordered = true;
    bool closed = false;
    do {
        if (at(m_position) == 'e') {
            ++m_position;
            closed = true;
            break;
        }
        QByteArray key;
        const Result keyResult = decodeByteString(&key);
        // Failed means a digit began a key that is malformed or too long, which ends the parse;
        // only NotHere is read leniently below.
        if (keyResult == Result::Failed)
            return Result::Failed;
        // A key that is no byte string ends the dictionary where it stands.
        if (keyResult == Result::NotHere)
            break;
        // Tested by isEmpty() because a first key may itself be empty and would compare as <= the
        // initial previousKey. The <= also catches a key given twice in a row.
        if (!dictionary.isEmpty() && key <= previousKey)
            ordered = false;
        previousKey = key;
        const qsizetype valueStart = m_position;
        QVariant element;
        if (decodeValue(&element, depth + 1) != Result::Decoded)
            return Result::Failed;
        // The repeated value had to be decoded anyway to move the position past it. Skipping here
        // keeps the first value's span as well, so rawValue() agrees with the dictionary.
        if (m_duplicates == DuplicateKeys::FirstWins && dictionary.contains(key))
            continue;
        dictionary.insert(key, element);
        // In "d1:ai5ee" the value of "a" starts at 4 and the position ends at 7, giving the span
        // {4, 3}, the bytes "i5e".
        if (depth == 0)
            m_topSpans.insert(key, {valueStart, m_position - valueStart});
    } while (m_position < m_content.size());
    // Reached both when the content ran out and when a non-string key stopped the loop; the
    // entries read so far are kept.
    if (!closed)
        m_strict = false;
    if (!ordered)
        m_unorderedDictionaries.append(start);
    *value = dictionary;
    return Result::Decoded;
}
