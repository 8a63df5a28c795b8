/*
 * Answers lookups from a hash filled through add(), with no catalogue file to load.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// A catalogue given as a table of (context, source) -> translation.
class FakeTranslator : public QTranslator {
public:
    void add(const char *context, const QString &source, const QString &translation)
    {
        m_texts.insert(QString::fromUtf8(context) + QLatin1Char('\x1f') + source, translation);
    }

    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        // An unknown pair gives a null string, which Qt takes as no translation found.
        return m_texts.value(QString::fromUtf8(context) + QLatin1Char('\x1f')
                             + QString::fromUtf8(sourceText));
    }

    // The base class would report empty, as nothing is loaded into it.
    bool isEmpty() const override { return false; }

private:
    QHash<QString, QString> m_texts;
};
