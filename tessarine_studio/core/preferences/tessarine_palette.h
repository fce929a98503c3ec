#pragma once

// The named colour palettes that recolour the studio's chrome. Pure value code: no widgets.

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

// The 17 colour roles of a palette, in the order every copy, comparison and conversion walks.
enum class PaletteRole : std::size_t {
    inkBlack,
    deepInk,
    surface1,
    surface2,
    surface3,
    editorBackground,
    editorAlt,
    midnight,
    interfaceBlue,
    interfaceSecondary,
    storm,
    deepSlate,
    mist,
    ink,
    softInk,
    info,
    gunmetal,
};

inline constexpr std::size_t kPaletteRoleCount = 17;

// Every role in role order.
const std::array<PaletteRole, kPaletteRoleCount>& paletteRoles();
// The role's name as used in JSON and in the server record ("inkBlack", …).
const char* paletteRoleName(PaletteRole role);

// A colour as its 32-bit ARGB integer (0xAARRGGBB) and back, without loss.
inline QRgb argbOf(const QColor& color) { return color.rgba(); }
inline QColor colorFromArgb(QRgb argb) { return QColor::fromRgba(argb); }

// The colours of a palette as 32-bit ARGB values, in role order.
using PaletteColors = std::array<QRgb, kPaletteRoleCount>;

// An immutable palette. Copies share one object: two palettes are "the same" only when they
// are copies of one object (isSameObject); compare colours with sameColorsAs.
class TessarinePalette {
public:
    TessarinePalette(QString id, QString name, const PaletteColors& colors);

    const QString& id() const { return d_->id; }
    const QString& name() const { return d_->name; }
    QColor color(PaletteRole role) const { return colorFromArgb(argb(role)); }
    QRgb argb(PaletteRole role) const { return d_->colors[static_cast<std::size_t>(role)]; }
    const PaletteColors& colors() const { return d_->colors; }

    QColor inkBlack() const { return color(PaletteRole::inkBlack); }
    QColor deepInk() const { return color(PaletteRole::deepInk); }
    QColor surface1() const { return color(PaletteRole::surface1); }
    QColor surface2() const { return color(PaletteRole::surface2); }
    QColor surface3() const { return color(PaletteRole::surface3); }
    QColor editorBackground() const { return color(PaletteRole::editorBackground); }
    QColor editorAlt() const { return color(PaletteRole::editorAlt); }
    QColor midnight() const { return color(PaletteRole::midnight); }
    QColor interfaceBlue() const { return color(PaletteRole::interfaceBlue); }
    QColor interfaceSecondary() const { return color(PaletteRole::interfaceSecondary); }
    QColor storm() const { return color(PaletteRole::storm); }
    QColor deepSlate() const { return color(PaletteRole::deepSlate); }
    QColor mist() const { return color(PaletteRole::mist); }
    QColor ink() const { return color(PaletteRole::ink); }
    QColor softInk() const { return color(PaletteRole::softInk); }
    QColor info() const { return color(PaletteRole::info); }
    QColor gunmetal() const { return color(PaletteRole::gunmetal); }

    // Fields of copyWith; a field left empty keeps this palette's value.
    struct Changes {
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QColor> inkBlack;
        std::optional<QColor> deepInk;
        std::optional<QColor> surface1;
        std::optional<QColor> surface2;
        std::optional<QColor> surface3;
        std::optional<QColor> editorBackground;
        std::optional<QColor> editorAlt;
        std::optional<QColor> midnight;
        std::optional<QColor> interfaceBlue;
        std::optional<QColor> interfaceSecondary;
        std::optional<QColor> storm;
        std::optional<QColor> deepSlate;
        std::optional<QColor> mist;
        std::optional<QColor> ink;
        std::optional<QColor> softInk;
        std::optional<QColor> info;
        std::optional<QColor> gunmetal;
    };
    TessarinePalette copyWith(const Changes& changes) const;
    // A new palette that differs only in one role.
    TessarinePalette withColor(PaletteRole role, const QColor& color) const;

    // True when all 17 colour roles are equal; id and name are not compared.
    bool sameColorsAs(const TessarinePalette& other) const;
    bool isSameObject(const TessarinePalette& other) const { return d_ == other.d_; }

    // The five built-in palettes in picker order; the first is the fallback.
    static const std::vector<TessarinePalette>& builtIns();
    static const TessarinePalette& classic();
    static bool isBuiltInId(const std::optional<QString>& id);
    // The built-in palette with this id, else classic; never a custom palette.
    static const TessarinePalette& byId(const std::optional<QString>& id);

private:
    struct Data {
        QString id;
        QString name;
        PaletteColors colors;
    };
    explicit TessarinePalette(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
    std::shared_ptr<const Data> d_;
};

}  // namespace tessarine_studio
