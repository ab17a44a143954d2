#include "widgets/answering_file_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

// The last part of a path, as Qt's messages name it.
QString NameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

}  // namespace

AnsweringFileDialog::AnsweringFileDialog(Kind kind)
    : kind_(kind), name_(new QLineEdit(this)), note_(new QLabel(this)) {
    // Qt's own widgets, whatever the desktop offers: their name field is the
    // one that can be taken over.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (kind == Kind::ChooseDirectory) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
    }

    name_->setObjectName(QStringLiteral("answeringNameField"));
    name_->installEventFilter(this);
    connect(name_, &QLineEdit::textChanged, this, [this] { KeepAcceptButton(); });
    // A name typed after a pick in the list is what is meant, as in Qt's
    // field, whose typing changes the list's selection.
    connect(name_, &QLineEdit::textEdited, this, [this] { ClearPick(); });
    qtName_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (qtName_ != nullptr && grid != nullptr) {
        grid->replaceWidget(qtName_, name_);
        // Out of sight but shown: Qt writes a picked name into its field only
        // while the field is visible.
        qtName_->setGeometry(QRect());
        qtName_->setFocusPolicy(Qt::NoFocus);
        qtName_->installEventFilter(this);
        QWidget::setTabOrder(qtName_, name_);
        connect(qtName_, &QLineEdit::textChanged, name_, [this](const QString& text) {
            if (name_->text() != text) name_->setText(text);
        });
        if (auto* label = findChild<QLabel*>(QStringLiteral("fileNameLabel"))) {
            label->setBuddy(name_);
        }
        note_->setWordWrap(true);
        note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        note_->hide();
        grid->addWidget(note_, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) acceptButton_ = button;
        }
    }
    // Qt enables its accept button by what its own field names.
    if (acceptButton_ != nullptr) acceptButton_->installEventFilter(this);

    notice_.setSingleShot(true);
    connect(&notice_, &QTimer::timeout, this, [this] {
        if (!look_.Waiting()) return;
        note_->setText(waitNote_.isEmpty() ? waiting_ : waitNote_ + QLatin1Char('\n') + waiting_);
        note_->show();
    });
}

void AnsweringFileDialog::Prepare(const QString& title, const QString& folder, const QString& name,
                                  const QString& waitNote) {
    chosen_.clear();
    waitNote_ = waitNote;
    setWindowTitle(title);
    setDirectory(folder);
    if (qtName_ != nullptr) qtName_->clear();
    name_->setText(name);
    name_->selectAll();
    KeepAcceptButton();
}

void AnsweringFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    name_->setFocus();
}

QString AnsweringFileDialog::TypedPath() const {
    QString text = name_->text();
    const QString folder = directory().absolutePath();
    if (text.isEmpty()) return kind_ == Kind::ChooseDirectory ? folder : QString();
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text = QDir::homePath() + text.mid(1);
    }
    return QDir::cleanPath(QDir::isAbsolutePath(text) ? text : folder + QLatin1Char('/') + text);
}

// The selection of Qt's list of the folder shown, if it has one.
QItemSelectionModel* AnsweringFileDialog::ListSelection() const {
    const auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    return list != nullptr ? list->selectionModel() : nullptr;
}

void AnsweringFileDialog::ClearPick() {
    if (QItemSelectionModel* selection = ListSelection()) selection->clearSelection();
}

// The folder picked in the save dialog's list, if one is. The chooser needs
// none: Qt writes a picked folder's name into its field, and so into ours.
QString AnsweringFileDialog::PickedFolder() const {
    if (kind_ != Kind::SaveFile) return {};
    const QItemSelectionModel* selection = ListSelection();
    const auto* model = findChild<QFileSystemModel*>();
    if (selection == nullptr || model == nullptr) return {};
    const QModelIndexList rows = selection->selectedRows();
    // What Qt's model has listed knows whether it is a folder: asks nothing.
    if (rows.size() != 1 || !model->isDir(rows.first())) return {};
    return QDir::cleanPath(directory().absolutePath() + QLatin1Char('/') +
                           model->fileName(rows.first()));
}

void AnsweringFileDialog::accept() {
    const QString picked = PickedFolder();
    const QString path = picked.isEmpty() ? TypedPath() : picked;
    if (path.isEmpty()) return;
    waiting_ = path;
    setCursor(Qt::BusyCursor);
    notice_.start(fs_questions::kNotice);
    const QByteArray bytes = QFile::encodeName(path);
    look_.Ask<PathKind>(
        bytes, [bytes] { return PathKindOf(bytes); },
        [this, path, picked](PathKind kind) {
            StopWaiting();
            if (picked.isEmpty()) {
                Answered(path, kind);
            } else {
                AnsweredPicked(path, kind);
            }
        });
}

// Entered with the name kept; a picked folder gone meanwhile is no longer
// picked, so the next accept takes the name.
void AnsweringFileDialog::AnsweredPicked(const QString& path, PathKind kind) {
    if (kind == PathKind::Folder) {
        setDirectory(path);
        // The button clicked may be disabled meanwhile, and Return then
        // would reach Cancel: it goes to the name, as after a typed folder.
        name_->setFocus();
    } else {
        ClearPick();
    }
}

void AnsweringFileDialog::Answered(const QString& path, PathKind kind) {
    if (kind_ == Kind::ChooseDirectory) {
        if (kind == PathKind::Folder) {
            Take(path);
        } else if (kind == PathKind::Missing) {
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                                 "correct directory name was given.")
                                     .arg(NameOf(path)));
        }
        return;
    }
    if (kind == PathKind::Folder) {
        setDirectory(path);
        name_->clear();
    } else if (kind == PathKind::Missing) {
        Take(path);
    } else if (QMessageBox::warning(
                   this, windowTitle(),
                   QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                       .arg(NameOf(path)),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
        Take(path);
    }
}

void AnsweringFileDialog::Take(const QString& path) {
    chosen_ = path;
    // Not QFileDialog's accept: it would look the path up once more, here.
    QDialog::accept();
}

void AnsweringFileDialog::done(int result) {
    look_.Drop();
    StopWaiting();
    QFileDialog::done(result);
}

void AnsweringFileDialog::StopWaiting() {
    unsetCursor();
    notice_.stop();
    note_->hide();
}

void AnsweringFileDialog::KeepAcceptButton() {
    if (acceptButton_ == nullptr) return;
    const bool wanted = kind_ == Kind::ChooseDirectory || !name_->text().isEmpty();
    if (acceptButton_->isEnabled() != wanted) acceptButton_->setEnabled(wanted);
}

bool AnsweringFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qtName_ && event->type() == QEvent::FocusIn) {
        name_->setFocus();
    } else if (watched == acceptButton_ && event->type() == QEvent::EnabledChange) {
        KeepAcceptButton();
    } else if (watched == name_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}
