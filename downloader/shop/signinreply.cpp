/*
 * Parses a sign-in reply into a SignInReply by way of a DOM tree. The root's children are found by
 * position, the fields inside them by tag name, so a new child in front of an old one shifts what
 * is read, while the order of the fields does not matter. No error is reported: what cannot be
 * read falls back to empty text or 0.
 */
#include "signinreply.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

namespace {

// The concatenated text of everything inside the node.
QString textOf(const QDomNode &node)
{
    // A bare text or CDATA node is no element: toElement() would give a null element and its text
    // would be lost.
    if (node.isCharacterData())
        return node.toCharacterData().data();
    return node.toElement().text();
}

QString childText(const QDomNode &node, const QString &name)
{
    return node.firstChildElement(name).text();
}

// A number beyond the int range counts as unreadable too: "250" gives 250, "3000000000" gives 0.
int numberOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

CatalogueGame readGame(const QDomNode &node)
{
    CatalogueGame game;
    game.name = childText(node, QStringLiteral("name"));
    game.image = childText(node, QStringLiteral("image"));
    game.url = childText(node, QStringLiteral("url"));
    game.torrent = childText(node, QStringLiteral("torrent"));
    game.installPath = childText(node, QStringLiteral("install_path"));
    game.gameExe = childText(node, QStringLiteral("game_exe"));
    game.regPath = childText(node, QStringLiteral("reg_path"));
    return game;
}

} // namespace

SignInReply SignInReply::read(const QString &body)
{
    SignInReply reply;
    QDomDocument document;
    // Whitespace-only text between elements is dropped by the parser.
    if (!document.setContent(body))
        return reply;

    // Positions count from 0 here, so item(3) is the fourth child.
    const QDomNodeList children = document.documentElement().childNodes();
    // A position past the end gives a null node, which reads as empty text.
    reply.status = textOf(children.item(0));
    const QDomNode user = children.item(3);
    reply.userId = numberOf(childText(user, QStringLiteral("id")));
    reply.mail = childText(user, QStringLiteral("mail")).trimmed();
    // The second spelling is tried when the first is absent or holds only whitespace.
    if (reply.mail.isEmpty())
        reply.mail = childText(user, QStringLiteral("email")).trimmed();

    // Every child node makes an entry, whatever its tag; one without the known fields gives a game
    // of empty texts.
    const QDomNodeList gameNodes = children.item(4).childNodes();
    reply.games.reserve(gameNodes.size());
    for (int i = 0; i < gameNodes.size(); ++i)
        reply.games.append(readGame(gameNodes.item(i)));

    const QDomNode limits = children.item(5);
    reply.limits.uploadRateLimit = numberOf(childText(limits, QStringLiteral("upload_rate_limit")));
    reply.limits.maxUploads = numberOf(childText(limits, QStringLiteral("max_uploads")));
    reply.limits.maxConnections = numberOf(childText(limits, QStringLiteral("max_connections")));
    reply.limits.maxHalfOpenConnections =
        numberOf(childText(limits, QStringLiteral("max_half_open_connections")));
    return reply;
}
