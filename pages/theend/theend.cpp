// SPDX-License-Identifier: MIT
#include "pages/theend/theend.h"

#include "ui_theend.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "shell/application.h"
#include "shell/handoff.h"
#include "platform/text/shellopen.h"

#include <QStringList>

namespace {

// Builds the farewell text and runs the page that shows it. The addresses come from the same
// constants the click handler matches against, so text and links stay in step. A click on a link
// goes through JvRichEdit1URLClick, which may swap the address before opening it, while both Next
// and closing the window end the program through FormClose.
QString farewellText()
{
    // Returns a QString by value: append gives a reference to the temporary, which the deduced
    // return type turns into a copy that outlives it.
    const auto withAddress = [](QStringView text, QStringView address) {
        return text.toString().append(address);
    };
    // Each entry becomes one line, with newlines only between entries. Adjacent literals inside
    // one QStringLiteral form a single entry, so their wrapping here does not show on the page.
    return QStringList{
        QString(),
        QStringLiteral("   Спасибо, что воспользовались бесплатной программой раскрутки сайта."),
        QStringLiteral("   Надеемся, нам удалось сделать программу, которая действительно "
                       "раскручивает Ваш сайт."),
        withAddress(u"   Вы всегда можете скачать обновления по адресу ",
                    TfrmTheEnd::MakerDownloadPage),
        QStringLiteral("   Там же Вы всегда сможете найти другие наши программные решения."),
        QString(),
        QStringLiteral("   Если Вам нужна была не раскрутка, а ПРОДВИЖЕНИЕ САЙТА,"),
        QStringLiteral("   то рекомендуем воспользоваться двумя онлайн сервисами:"),
        withAddress(u"  1) Сервис регистрации в каталогах по адресу ",
                    TfrmTheEnd::FirstPartner.home),
        QStringLiteral("   С помощью данного сервиса Вы сможете зарегистрировать свой сайт в "
                       "тысячу каталогов."),
        withAddress(u"  2) Сервис не прямого обмена между сайтами по адресу ",
                    TfrmTheEnd::SecondPartner.home),
        QStringLiteral("   Обмен между сайтами напрямую учитывается поисковыми машинами и имеет "
                       "плохой эффект"),
        QStringLiteral("   С помощью данного сервиса можно производить обмен через куплю / "
                       "продажу прямых текстовых ссылок"),
        QStringLiteral("  "),
        QString(),
        QString(),
        QStringLiteral("   Мы еще раз благодарим, что Вы воспользовались нашим бесплатным и, "
                       "несомненно, полезным программным продуктом. Другие "),
        withAddress(u"программные продукты Вы всегда можете скачать с нашего сайта по адресу ",
                    TfrmTheEnd::MakerHost)
            .append(u'.'),
    }
        .join(u'\n');
}

} // namespace

TfrmTheEnd::TfrmTheEnd() : ui(std::make_unique<Ui::TfrmTheEnd>())
{
    // Must run first, since the calls below use the widgets it creates.
    ui->setupUi(this);
    finishLayout();
    setFocusStart(ui->Panel1);
    ui->JvRichEdit1->setPlainText(farewellText());

    connect(ui->JvRichEdit1, &RichEdit::urlClick, this, &TfrmTheEnd::JvRichEdit1URLClick);
    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmTheEnd::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TfrmTheEnd::btnPrevClick);
    connect(this, &PageWindow::closing, this, &TfrmTheEnd::FormClose);
}

TfrmTheEnd::~TfrmTheEnd() = default;

void TfrmTheEnd::JvRichEdit1URLClick(const QString &URLText, Qt::MouseButton Button)
{
    Q_UNUSED(Button); // either button opens the link the same way
    // Both tests look at the clicked text, so the second partner wins where both match.
    QString target = URLText;
    // The test is case-sensitive and finds the domain anywhere in the text, so a link to a deeper
    // page of a partner also opens the referral address and loses its own path. The maker's
    // addresses match neither partner and open as written.
    if (URLText.contains(FirstPartner.matchText))
        target = FirstPartner.referral.toString();
    if (URLText.contains(SecondPartner.matchText))
        target = SecondPartner.referral.toString();
    shellOpen(target);
}

void TfrmTheEnd::btnNextClick()
{
    // Ending goes through the closing signal that the constructor ties to FormClose.
    close();
}

void TfrmTheEnd::btnPrevClick()
{
    // The address page's Continue keeps whatever state it had.
    pageHandOff(this, frmMain);
}

void TfrmTheEnd::FormClose()
{
    // The page is not deleted here; destroyForms does that.
    Application::instance()->terminate();
}
