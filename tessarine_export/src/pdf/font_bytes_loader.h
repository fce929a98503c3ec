#pragma once

// Where the PDF and cover writers read the font files they embed.

#include <QByteArray>
#include <QString>

namespace tessarine_export {

// Reads a font file's bytes by its file name. Every generator that embeds fonts goes through one,
// so tests and tools can point it elsewhere. Throws std::runtime_error naming the file on failure.
class FontBytesLoader {
public:
    virtual ~FontBytesLoader() = default;
    virtual QByteArray load(const QString& fileName) const = 0;
};

// The fonts packaged with the application: "<assets>/fonts/<name>", where <assets> is the
// "assets" folder beside the program unless another root is given.
class RootBundleFontLoader final : public FontBytesLoader {
public:
    RootBundleFontLoader();
    explicit RootBundleFontLoader(QString assetsRoot);
    QByteArray load(const QString& fileName) const override;

private:
    QString root_;
};

}  // namespace tessarine_export
