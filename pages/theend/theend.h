// SPDX-License-Identifier: MIT
#pragma once

#include "shell/pagewindow.h"

#include <QStringView>
#include <memory>

namespace Ui {
class TfrmTheEnd;
}

// The farewell page: thanks the user and opens the links in its text, a partner service's
// referral address in place of its home address.
class TfrmTheEnd : public PageWindow
{
    Q_OBJECT
public:
    // A recommended service: its home address stands in the text; a click on any link that
    // holds its match text (its domain name) opens the referral address instead.
    struct Partner
    {
        QStringView home;
        QStringView matchText;
        QStringView referral;
    };

    // Reserved example domains only: nobody is ever sent to a real third party's site.
    static constexpr QStringView MakerDownloadPage =
        u"http://www.tornivo.example/download/tornivo/";
    static constexpr QStringView MakerHost = u"www.tornivo.example";
    // Registration of sites in web catalogues.
    static constexpr Partner FirstPartner{u"http://www.catalog-partner.example/",
                                          u"catalog-partner.example",
                                          u"http://www.catalog-partner.example/pr/p.php?10472"};
    // Indirect exchange of links between sites.
    static constexpr Partner SecondPartner{u"http://www.link-exchange.example/",
                                           u"link-exchange.example",
                                           u"http://www.link-exchange.example/?p=10472"};

    TfrmTheEnd();
    ~TfrmTheEnd() override;

public slots:
    void JvRichEdit1URLClick(const QString &URLText, Qt::MouseButton Button);
    void btnNextClick();
    void btnPrevClick();
    void FormClose();

private:
    std::unique_ptr<Ui::TfrmTheEnd> ui;
};
