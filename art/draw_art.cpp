// Draws the program's pictures into a folder: the icon strips "IM1.bmp" to
// "IM4.bmp" and "IM6.bmp", the splash "SplashScreen.jpg" and the window icon
// "ZoraMail.png". Run by the build, so the pictures are made, not stored.
//
// A strip is a row of square pictures on the mask colour, which the program
// makes transparent (the pixel at the last column of the second row).

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The strips are stored without an alpha channel, so a glyph must not paint in this colour: those
// pixels would turn transparent along with the background.
const QColor kMask(255, 0, 255);
const QColor kInk(40, 60, 90);
const QColor kPaper(250, 250, 245);
const QColor kBlue(50, 110, 200);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kOrange(230, 140, 20);
const QColor kYellow(240, 200, 60);
const QColor kGrey(140, 140, 140);

using Glyph = std::function<void(QPainter&)>; // draws on a 16 x 16 canvas

// The width is in canvas units and grows with the painter's scale: 1.2 gives 1.2 pixels in a
// 16-pixel strip, 1.8 in a 24-pixel one and 6 on the splash.
QPen Pen(const QColor& c, qreal w = 1.2) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// When open, the body is a pentagon whose peak at y 2.5 is the raised flap; when closed, it is a
// box from (1.5, 4) to (14.5, 13). The folds are polylines, which Qt does not fill, so they leave
// the body colour whole.
void Envelope(QPainter& p, const QColor& body, bool open) {
    p.setPen(Pen(kInk));
    p.setBrush(body);
    if (open) {
        p.drawPolygon(QPolygonF({{1.5, 7}, {8, 2.5}, {14.5, 7}, {14.5, 13.5}, {1.5, 13.5}}));
        p.drawPolyline(QPolygonF({{1.5, 7}, {8, 11}, {14.5, 7}}));
    } else {
        p.drawRect(QRectF(1.5, 4, 13, 9));
        p.drawPolyline(QPolygonF({{1.5, 4}, {8, 9}, {14.5, 4}}));
    }
}

void Folder(QPainter& p, const QColor& c) {
    p.setPen(Pen(kInk));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}}));
}

// A folder with a small sign in its lower right corner.
void MarkedFolder(QPainter& p, const QColor& c, const std::function<void(QPainter&)>& sign) {
    Folder(p, c);
    p.save();
    // The shift comes before the scale, so it counts in full canvas units: x in the sign lands at
    // 7 + 0.55x, and its far edge at 16 comes to 15.8, still inside the square.
    p.translate(7, 7);
    p.scale(0.55, 0.55);
    sign(p);
    p.restore();
}

void Flag(QPainter& p, const QColor& c) {
    p.setPen(Pen(kInk));
    p.drawLine(QPointF(4, 2), QPointF(4, 14));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({{4, 2.5}, {13, 5}, {4, 8.5}}));
}

void Dot(QPainter& p, const QColor& c) {
    p.setPen(Pen(kInk));
    p.setBrush(c);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
}

void Check(QPainter& p) {
    p.setPen(Pen(kGreen, 2.4));
    p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
}

void Cross(QPainter& p, const QColor& c = kRed) {
    p.setPen(Pen(c, 2.4));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Arrow(QPainter& p, bool right) {
    p.setPen(Pen(kBlue, 2.2));
    // The sign mirrors the arrow about x = 8. To the right, the shaft runs from 3 to 13 and the
    // head opens from its tip back to x 9; to the left, the shaft runs from 13 to 3 and the head
    // goes back to 7.
    const qreal s = right ? 1 : -1;
    p.drawLine(QPointF(8 - 5 * s, 8), QPointF(8 + 5 * s, 8));
    p.drawPolyline(QPolygonF({{8 + 1 * s, 3.5}, {8 + 5 * s, 8}, {8 + 1 * s, 12.5}}));
}

void Trash(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kGrey.lighter(150));
    p.drawRect(QRectF(4, 5, 8, 9));
    p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
    p.drawRect(QRectF(6.5, 2, 3, 2));
}

void Paperclip(QPainter& p) {
    p.setPen(Pen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    // One unbroken wire, drawn as a path so that the bends join the straight parts. Each arc
    // starts exactly where the line before it ends, since arcTo would otherwise add a joining
    // line. Path angles are whole degrees, and a negative sweep runs clockwise.
    QPainterPath clip;
    clip.moveTo(10, 5);
    clip.lineTo(10, 12);
    clip.arcTo(QRectF(6, 10, 4, 4), 0, -180);
    clip.lineTo(6, 3.5);
    clip.arcTo(QRectF(6, 1.5, 5, 4), 180, -180);
    clip.lineTo(11, 11);
    p.drawPath(clip);
}

void Person(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.setBrush(kBlue);
    // QPainter takes angles in sixteenths of a degree, unlike the path calls in Paperclip. The
    // upper half of the circle gives the shoulders, closed by a flat edge at y 14.
    p.drawChord(QRectF(2.5, 8.5, 11, 11), 0, 180 * 16);
}

void Calendar(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2, 3, 12, 11));
    p.setBrush(kRed);
    // Painted after the page so that the red band covers its top.
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setPen(Pen(kInk, 1));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawPoint(QPointF(5 + 3 * c, 9 + 3 * r));
}

void Feed(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.setPen(Pen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    // Both arcs are the upper right quarter of circles centred on (4, 12), with radii 8 and 12.
    // Their boxes start at negative coordinates only because drawArc takes the box of the whole
    // circle.
    p.drawArc(QRectF(-4, 4, 16, 16), 0, 90 * 16);
    p.drawArc(QRectF(-8, 0, 24, 24), 0, 90 * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 10, 2.5, 2.5));
}

void Gear(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kGrey.lighter(130));
    QPolygonF teeth;
    // Sixteen corners, 22.5 degrees apart, alternate between an outer and an inner radius, which
    // makes eight teeth. Corner 0 lies at (14.5, 8), corner 1 at about (12.4, 9.8).
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double r = i % 2 == 0 ? 6.5 : 4.8;
        teeth << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
    }
    p.drawPolygon(teeth);
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

void Search(QPainter& p) {
    p.setPen(Pen(kInk, 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    // The lens has its centre at (6, 6) and radius 4, so its rim crosses the diagonal at about
    // 8.8; the handle starts just outside it.
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
}

void Printer(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 2, 7, 5));
    p.setBrush(kGrey.lighter(140));
    p.drawRect(QRectF(1.5, 7, 13, 5));
    // The printed sheet comes last because it overlaps the body from y 10 to 12; drawn earlier, it
    // would be partly hidden.
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10, 7, 4));
}

void Star(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Y grows downwards, so -90 degrees puts the first tip at the top, at (8, 2). Tips and
        // notches then alternate every 36 degrees. The centre is at 8.5 because the star reaches
        // 6.5 above it but only about 5.3 below.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? 6.5 : 2.8;
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.drawPolygon(star);
}

void Refresh(QPainter& p, const QColor& c) {
    p.setPen(Pen(c, 2));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 30 degrees and runs 270 degrees anticlockwise, leaving a gap at the lower
    // right. The triangle below sits on the starting end, near (12.3, 5.5).
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 270 * 16);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({{12.5, 1.5}, {13.5, 6.5}, {9, 5}}));
}

void Hourglass(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    // The outline passes through (8, 8) twice, so a single polygon gives two triangles that meet
    // at the waist.
    p.drawPolygon(QPolygonF({{3.5, 2}, {12.5, 2}, {8, 8}, {12.5, 14}, {3.5, 14}, {8, 8}}));
}

void Plus(QPainter& p) {
    p.setPen(Pen(kGreen, 2.4));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Letter(QPainter& p, const QString& text, const QColor& c) {
    QFont font = p.font();
    // The painter's scale applies to the font too, so 12 is a size on the 16-unit canvas and not
    // on the finished picture.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// The names are what the strips refer to, so renaming an entry means changing the strips as well.
// Entries may leave the painter scaled or shifted, because DrawStrip saves and restores its state
// around each one.
std::map<std::string, Glyph> Glyphs() {
    return {
        {"paperclip", Paperclip},
        {"unread", [](QPainter& p) { Envelope(p, kYellow.lighter(120), false); }},
        {"new", [](QPainter& p) { Envelope(p, QColor(180, 210, 255), false); }},
        {"read", [](QPainter& p) { Envelope(p, kPaper, true); }},
        {"answered",
         [](QPainter& p) {
             Envelope(p, kPaper, true);
             // With the scale first, the shift shrinks too: x lands at 0.6 * (x + 10), so the
             // arrow's 3 to 13 becomes 7.8 to 13.8, in the lower right corner. The other envelopes
             // with one sign use the same steps.
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Arrow(p, false);
         }},
        {"folder", [](QPainter& p) { Folder(p, kYellow); }},
        {"inbox", [](QPainter& p) { Folder(p, QColor(180, 210, 255)); }},
        {"outbox", [](QPainter& p) { Folder(p, QColor(200, 240, 200)); }},
        {"incoming-folder",
         [](QPainter& p) { MarkedFolder(p, QColor(180, 210, 255), [](QPainter& q) { Arrow(q, false); }); }},
        {"sent-folder",
         [](QPainter& p) { MarkedFolder(p, QColor(200, 240, 200), [](QPainter& q) { Arrow(q, true); }); }},
        {"spam-folder", [](QPainter& p) { MarkedFolder(p, kYellow, [](QPainter& q) { Cross(q); }); }},
        {"server-delete",
         [](QPainter& p) {
             Envelope(p, kPaper, false);
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Cross(p);
         }},
        {"flag1", [](QPainter& p) { Flag(p, kRed); }},
        {"flag2", [](QPainter& p) { Flag(p, kOrange); }},
        {"flag4", [](QPainter& p) { Flag(p, kBlue); }},
        {"flag5", [](QPainter& p) { Flag(p, kGrey); }},
        {"ham", [](QPainter& p) { Dot(p, kGreen); }},
        {"spam", [](QPainter& p) { Dot(p, kRed); }},
        {"check", [](QPainter& p) { Check(p); }},
        {"cross", [](QPainter& p) { Cross(p); }},
        {"left", [](QPainter& p) { Arrow(p, false); }},
        {"right", [](QPainter& p) { Arrow(p, true); }},
        {"trash", Trash},
        {"person", Person},
        {"calendar", Calendar},
        {"feed", Feed},
        {"gear", Gear},
        {"search", Search},
        {"printer", Printer},
        {"star", Star},
        {"check-mail", [](QPainter& p) { Refresh(p, kGreen); }},
        {"busy", Hourglass},
        {"plus", Plus},
        {"bold", [](QPainter& p) { Letter(p, "B", kInk); }},
        {"bold-on", [](QPainter& p) { Letter(p, "B", kRed); }},
        {"underline", [](QPainter& p) { Letter(p, "U", kInk); }},
        {"underline-on", [](QPainter& p) { Letter(p, "U", kRed); }},
        {"new-mail",
         [](QPainter& p) {
             Envelope(p, kYellow.lighter(120), false);
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Plus(p);
         }},
        {"reply",
         [](QPainter& p) {
             Envelope(p, kPaper, false);
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Arrow(p, false);
         }},
        {"reply-all",
         [](QPainter& p) {
             Envelope(p, kPaper, false);
             p.scale(0.6, 0.6);
             // The two shifts add up, to 6 and then 12 before scaling. The arrow tips therefore
             // land at x 5.4 and 9, and the second shaft ends at 15, inside the square.
             p.translate(6, 10);
             Arrow(p, false);
             p.translate(6, 0);
             Arrow(p, false);
         }},
        {"forward",
         [](QPainter& p) {
             Envelope(p, kPaper, true);
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Arrow(p, true);
         }},
        {"send",
         [](QPainter& p) {
             Envelope(p, kPaper, false);
             p.scale(0.6, 0.6);
             p.translate(10, 10);
             Arrow(p, true);
         }},
    };
}

// The pictures of a strip in order; "" is a plain blank.
using Strip = std::vector<std::string>;

// A strip of `count` blanks with the pictures at their places.
Strip Placed(std::size_t count, std::initializer_list<std::pair<std::size_t, const char*>> pictures) {
    // Places not listed stay blank. A place at or beyond the count makes at() throw
    // std::out_of_range, and if a place is listed twice the later picture wins.
    Strip s(count, "");
    for (const auto& [place, name] : pictures)
        s.at(place) = name;
    return s;
}

Strip RowIcons() {
    // A place is a position in the image: 25 starts at pixel 400 of 512. The gaps hold the later
    // pictures where they are, so they must not be closed up.
    return Placed(32, {{0, "paperclip"},    {1, "unread"},
                       {2, "new"},          {3, "read"},
                       {4, "answered"},     {5, "folder"},
                       {6, "inbox"},        {7, "star"},
                       {8, "outbox"},       {9, "trash"},
                       {11, "spam-folder"}, {12, "server-delete"},
                       {13, "sent-folder"}, {14, "incoming-folder"},
                       {17, "flag1"},       {18, "flag2"},
                       {20, "flag4"},       {21, "flag5"},
                       {22, "feed"},        {25, "ham"},
                       {26, "spam"}});
}

// At the places the main window's buttons name.
Strip ToolbarIcons() {
    // The same picture may stand at several places, as "send" does at 16 and 20.
    return Placed(28, {{4, "reply"},
                       {10, "new-mail"},
                       {11, "trash"},
                       {12, "forward"},
                       {13, "check-mail"},
                       {16, "send"},
                       {17, "printer"},
                       {19, "reply-all"},
                       {20, "send"},
                       {21, "person"},
                       {22, "busy"},
                       {23, "feed"},
                       {24, "calendar"},
                       {25, "ham"},
                       {26, "spam"},
                       {27, "search"}});
}

Strip WindowIcons() {
    return Placed(32, {{0, "unread"},
                       {5, "folder"},
                       {13, "plus"},
                       {16, "trash"},
                       {25, "feed"},
                       {27, "calendar"},
                       {30, "calendar"}});
}

Strip ButtonIcons() {
    // This strip has no gaps, so the order alone sets the places; a picture inserted in the middle
    // would move all that follow it. The repeated "right" fills places 4, 6 and 9.
    return {"plus", "check", "cross", "trash", "right", "person", "right", "search", "left", "right"};
}

Strip OptionIcons() {
    // The plain and "-on" pictures of a letter differ only in colour, ink against red.
    return Placed(24,
                  {{4, "folder"}, {11, "bold"}, {13, "bold-on"}, {20, "underline"}, {21, "underline-on"}});
}

bool DrawStrip(const std::string& file, const Strip& strip, int size) {
    const auto glyphs = Glyphs();
    QImage image(size * static_cast<int>(strip.size()), size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill is needed for the blanks as much as for the
    // background.
    image.fill(kMask);
    QPainter p(&image);
    // Smoothed shape edges would blend with the mask colour; such pixels would no longer equal it
    // and would stay visible as a coloured fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < strip.size(); ++i) {
        const auto glyph = glyphs.find(strip[i]);
        // A name with no glyph leaves its square in the mask colour and is not reported, so a
        // misspelt name shows up only as a missing picture.
        if (glyph == glyphs.end()) continue;
        p.save();
        // Shifting before scaling keeps the offset in pixels: picture 3 of a 24-pixel strip starts
        // at x 72, and its canvas point (8, 8) lands at (84, 12). Nothing clips the glyph, so what
        // it draws outside its canvas can land on a neighbour.
        p.translate(static_cast<int>(i) * size, 0);
        p.scale(size / 16.0, size / 16.0);
        glyph->second(p);
        p.restore();
    }
    // The painter must let go of the image before it is saved.
    p.end();
    return image.save(QString::fromStdString(file), "BMP");
}

bool DrawSplash(const std::string& file) {
    QImage image(377, 215, QImage::Format_RGB32);
    QPainter p(&image);
    // Smoothing suits this picture because it has no mask colour to blend with; the gradient
    // covers every pixel.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 215);
    sky.setColorAt(0, QColor(30, 70, 140));
    sky.setColorAt(1, QColor(10, 25, 60));
    p.fillRect(image.rect(), sky);
    p.translate(40, 45);
    // Five pixels to a canvas unit put the envelope at x 47.5 to 112.5 and y 65 to 110, clear of
    // the title that starts at 140.
    p.scale(5, 5);
    Envelope(p, kPaper, false);
    // The text boxes below are in image pixels, so the envelope's shift and scale must go first.
    p.resetTransform();
    QFont title = p.font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(140, 50, 230, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zora-Mail"));
    // This copies the title font still set on the painter, so both the size and the bold face have
    // to be set back.
    QFont small = p.font();
    small.setPixelSize(14);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(190, 210, 240));
    p.drawText(QRect(142, 110, 230, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Your mail, your folder."));
    p.end();
    return image.save(QString::fromStdString(file), "JPG", 90);
}

bool DrawWindowIcon(const std::string& file) {
    // The PNG carries real transparency, so this picture needs no mask colour and its smoothed
    // edges can fade into the clear background.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 64 pixels over the 16-unit canvas.
    p.scale(4, 4);
    Envelope(p, kYellow.lighter(120), false);
    p.end();
    return image.save(QString::fromStdString(file), "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Qt chooses its platform when the application object is built, so this must come before it.
    // The offscreen platform lets the build run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not used by name, but it must live while text is drawn, as Qt's fonts need it.
    QGuiApplication app(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    // The chain stops at the first failure, leaving the pictures already written in place. The
    // folder must exist beforehand, since saving an image does not create it.
    const bool ok = DrawStrip(folder + "IM1.bmp", RowIcons(), 16) &&
                    DrawStrip(folder + "IM2.bmp", ToolbarIcons(), 24) &&
                    DrawStrip(folder + "IM3.bmp", WindowIcons(), 16) &&
                    DrawStrip(folder + "IM4.bmp", ButtonIcons(), 16) &&
                    DrawStrip(folder + "IM6.bmp", OptionIcons(), 16) &&
                    DrawSplash(folder + "SplashScreen.jpg") && DrawWindowIcon(folder + "ZoraMail.png");
    if (!ok) std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
    // The exit status tells the build what happened: 0 for success, 1 for a failed picture, 2 for
    // wrong arguments.
    return ok ? 0 : 1;
}
