/*
 * Gives reference lists and text boxes a shared look, a black ground with one heavy font, and
 * joins separate lines into a single text.
 */
#include "ReferenceLook.h"

#include <string>
#include <vector>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include "board/BoardTypes.h"

namespace hv::ui {

namespace {

// Rows of a fixed height, whatever the font would ask for.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is replaced; the width still follows the item's content, so long entries
        // keep their full width.
        return {QStyledItemDelegate::sizeHint(option, index).width(), ReferenceRowHeight};
    }
};

void SetColours(QWidget* widget, const QColor& text)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, text);
    widget->setPalette(p);
    widget->setFont(ReferenceFont());
}

}  // namespace

QFont ReferenceFont()
{
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(13);
    font.setWeight(QFont::Black);   // where the face is missing, the fallback is as heavy
    return font;
}

void SetReferenceListLook(QListWidget* list)
{
    SetColours(list, QColor::fromRgb(ColorToArgb(ReferenceListTextColor)));
    // A view does not take ownership of its delegate, so the list is made its parent and frees it.
    list->setItemDelegate(new TFixedRowDelegate(list));
    list->setUniformItemSizes(true);
}

void SetReferenceMemoLook(QPlainTextEdit* memo)
{
    SetColours(memo, Qt::white);
    memo->setReadOnly(true);
}

QString JoinInfoLines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& line : lines)
        out << QString::fromStdString(line);
    // Line breaks go between lines only, with none added at the end; an empty vector gives an
    // empty string.
    return out.join(QLatin1Char('\n'));
}

}  // namespace hv::ui
