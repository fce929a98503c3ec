/*
 * Feeds in-memory XML to XmlDocument::parse and checks either the tree it returns or the error it
 * throws. Accepted input is examined through the node lookups and text getters. For refused input
 * a helper turns the exception into its message, so that the tests can look for words in it. Two
 * kinds of failure are kept apart: RefusedInput for forbidden constructs and excess depth, and a
 * plain ReadError for damaged markup.
 */
#include "common/xml_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tessarine_export;

namespace {

// An empty string means that the parse succeeded. RefusedInput must derive from ReadError for its
// message to arrive here, and an exception of another type passes through and fails the test.
QString errorOf(const QByteArray& xml, XmlLimits limits = {}) {
    try {
        XmlDocument::parse(xml, limits);
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(XmlReader, KeepsPrefixedAndLocalNamesTextAndOrder) {
    const XmlDocument doc = XmlDocument::parse(
        QByteArray("<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:x\"><w:body><w:p><w:r w:rsid=\"1\">"
                   "<w:t xml:space=\"preserve\"> a &amp; </w:t><w:t><![CDATA[<b>]]>c</w:t></w:r>"
                   "<x:p x:val=\"2\"/></w:p></w:body></w:document>"));
    const XmlNode* body = doc.findFirst(u"w:body");
    ASSERT_NE(body, nullptr);
    // firstChild takes the local name, so "p" finds w:p; firstChildNamed below needs the prefix
    // too.
    const XmlNode* p = body->firstChild(u"p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, QStringLiteral("w:p"));
    const XmlNode* other = p->children.back();
    EXPECT_EQ(other->name, QStringLiteral("x:p"));
    EXPECT_EQ(other->localName, QStringLiteral("p"));
    EXPECT_EQ(other->attributeOr(u"x:val"), QStringLiteral("2"));
    EXPECT_EQ(other->attribute(u"w:val"), nullptr);
    EXPECT_EQ(p->firstChildNamed(u"x:p"), other);
    const auto texts = doc.findAll(u"w:t");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->ownText(), QStringLiteral(" a & "));
    // The CDATA section and the plain text after it form one text: "<b>" and "c" give "<b>c".
    EXPECT_EQ(texts[1]->ownText(), QStringLiteral("<b>c"));
    EXPECT_EQ(body->deepText(), QStringLiteral(" a & <b>c"));
    EXPECT_EQ(doc.root()->attributeOr(u"xmlns:w"), QStringLiteral("urn:x"));
}

TEST(XmlReader, UndeclaredPrefixesAreAccepted) {
    const XmlDocument doc = XmlDocument::parse(QByteArray("<w:body><q:t>x</q:t></w:body>"));
    EXPECT_EQ(doc.root()->firstChild(u"t")->name, QStringLiteral("q:t"));
}

TEST(XmlReader, RefusesEveryDocumentTypeDeclaration) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is real and closed before parsing, so a resolved entity could bring its text into
    // the error, where the check below looks for it.
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOP-SECRET-CONTENT");
    secret.close();

    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i)
        laughs += QByteArray("<!ENTITY lol") + QByteArray::number(i) + " \"" + QByteArray("&lol") +
                  QByteArray::number(i - 1 == 0 ? 0 : i - 1).replace("0", "") + ";" + QByteArray("&lol") +
                  QByteArray::number(i - 1).replace("0", "") + ";\">";
    laughs += "]><lolz>&lol9;</lolz>";
    const QByteArray xxe =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file://" + secretPath.toUtf8() + "\">]><d>&x;</d>";
    const QByteArray plain = "<!DOCTYPE html><html/>";
    // The last input declares no entities at all: the declaration alone is reason enough to
    // refuse.
    for (const QByteArray& xml : {laughs, xxe, plain}) {
        const QString error = errorOf(xml);
        EXPECT_TRUE(error.contains(u"document type declaration")) << error.toStdString();
        EXPECT_FALSE(error.contains(u"TOP-SECRET"));
        EXPECT_THROW(XmlDocument::parse(xml), RefusedInput);
    }
}

TEST(XmlReader, RefusesDepthPastTheLimit) {
    // nested(2) gives <a><a>x</a></a>.
    auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
    };
    // The limit is inclusive: 512 levels pass and 513 are refused.
    EXPECT_TRUE(errorOf(nested(512)).isEmpty());
    EXPECT_TRUE(errorOf(nested(513)).contains(u"deeper than 512"));
    EXPECT_TRUE(errorOf(nested(100'000)).contains(u"deeper than 512"));
    EXPECT_THROW(XmlDocument::parse(nested(513)), RefusedInput);
    XmlLimits three;
    three.maxDepth = 3;
    EXPECT_TRUE(errorOf(nested(4), three).contains(u"deeper than 3"));
    // A tree at the limit still gives its text without recursion trouble.
    EXPECT_EQ(XmlDocument::parse(nested(512)).root()->deepText(), QStringLiteral("x"));
}

TEST(XmlReader, MalformedXmlNamesItsLine) {
    const std::vector<QByteArray> inputs = {"", "<a>", "<a></b>", "<a>\n&undeclared;</a>", "text only", "<a/><b/>"};
    for (const QByteArray& xml : inputs) {
        const QString error = errorOf(xml);
        EXPECT_TRUE(error.startsWith(u"The XML is refused at line")) << xml.toStdString();
        // Damaged, not hostile: a reader may forgive it where the format allows.
        try {
            // RefusedInput has to be caught first, because the ReadError handler would take it as
            // well.
            XmlDocument::parse(xml);
        } catch (const RefusedInput&) {
            ADD_FAILURE() << "refused as hostile: " << xml.toStdString();
        } catch (const ReadError&) {
        }
    }
}
