#include "windows/open_with_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/desktop_apps.h"
#include "file_name_text.h"
#include "texts/interface_texts.h"
#include "toolkit.h"

namespace {

constexpr int kIdRole = Qt::UserRole;

constexpr QSize kIconSize(24, 24);

// An application without an icon, or with one Qt cannot draw, gets an empty
// one of the same size: its name stays in line with the others.
QIcon IconOrBlank(const QIcon& icon) {
    if (!icon.isNull()) return icon;
    QPixmap blank(kIconSize);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

void AddApps(QListWidget& list, const std::vector<DesktopApp>& apps) {
    for (const DesktopApp& app : apps) {
        auto* item = new QListWidgetItem(IconOrBlank(app.icon), app.name, &list);
        item->setData(kIdRole, app.id);
    }
}

// The chosen application's id; empty when cancelled.
QString AskForApp(QWidget* parent, const QByteArray& path, const QByteArray& mimeType,
                  const ResultMenuTexts& texts) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("openWithDialog"));
    dialog.setWindowTitle(QString::fromUtf8(texts.openWithTitle));
    // Named as the desktop's own choosers name it: the file and its type.
    const QString name = FileNameText(path.mid(path.lastIndexOf('/') + 1));
    auto* heading = new QLabel(
        QString::fromUtf8(texts.openWithFile).arg(name, TypeDescription(mimeType)), &dialog);
    heading->setObjectName(QStringLiteral("openWithFile"));
    heading->setTextFormat(Qt::PlainText);  // a file name is never markup
    heading->setWordWrap(true);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("openWithApps"));
    list->setIconSize(kIconSize);
    // Every row as high as the first, whatever icon each application has.
    list->setUniformItemSizes(true);
    heading->setBuddy(list);
    auto* all = new QCheckBox(QString::fromUtf8(texts.openWithAll), &dialog);
    all->setObjectName(QStringLiteral("openWithAll"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(heading);
    layout->addWidget(list);
    layout->addWidget(all);
    layout->addWidget(buttons);
    dialog.resize(420, 380);

    const std::vector<DesktopApp> recommended = RecommendedApps(mimeType);
    AddApps(*list, recommended);
    // Without a recommendation the choice is among all of them at once.
    if (recommended.empty()) all->setChecked(true);
    auto showAll = [&] {
        if (!all->isChecked()) {
            while (list->count() > int(recommended.size()))
                delete list->takeItem(list->count() - 1);
            return;
        }
        AddApps(*list, OtherApps(mimeType));
    };
    if (all->isChecked()) showAll();
    QObject::connect(all, &QCheckBox::toggled, &dialog, [&] { toolkit::RunGuarded(showAll); });
    list->setCurrentRow(0);
    auto updateOk = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(list->currentItem() != nullptr);
    };
    updateOk();
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, updateOk);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) return {};
    return list->currentItem()->data(kIdRole).toString();
}

}  // namespace

void OpenWith(QWidget* parent, const QByteArray& path, const QByteArray& mimeType,
              const ResultMenuTexts& texts) {
    const QString id = AskForApp(parent, path, mimeType, texts);
    if (id.isEmpty()) return;
    if (const QString reason = LaunchApp(id, path); !reason.isEmpty()) {
        toolkit::MessageBox(QString::fromUtf8(texts.openWithNone) + QLatin1Char('\n') + id +
                            QLatin1Char('\n') + reason);
        return;
    }
    RememberChoice(id, mimeType);
}
