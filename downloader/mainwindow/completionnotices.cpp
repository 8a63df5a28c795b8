/*
 * Both slots go through tell(), which asks for the window's state at that moment and emits
 * messageDue only when decide() returns a message.
 */
#include "completionnotices.h"

CompletionNotices::CompletionNotices(QObject *parent)
    : QObject(parent)
{
}

std::optional<CompletionNotices::Message>
CompletionNotices::decide(Event event, const QString &gameTitle, bool windowShown)
{
    if (windowShown)
        return std::nullopt;
    switch (event) {
    case Event::Downloaded:
        return Message{gameTitle, tr("Pobieranie zakończone. Gra jest gotowa do instalacji.")};
    case Event::Installed:
        return Message{gameTitle, tr("Instalacja zakończona. Gra jest gotowa do uruchomienia.")};
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new event lacks a case.
    return std::nullopt;
}

void CompletionNotices::gameDownloaded(const QString &gameTitle)
{
    tell(Event::Downloaded, gameTitle);
}

void CompletionNotices::gameInstalled(const QString &gameTitle)
{
    tell(Event::Installed, gameTitle);
}

void CompletionNotices::tell(Event event, const QString &gameTitle)
{
    // The empty check comes first because calling an empty std::function throws
    // std::bad_function_call.
    const bool shown = !m_windowShown || m_windowShown();
    if (const std::optional<Message> message = decide(event, gameTitle, shown))
        emit messageDue(message->title, message->text);
}
