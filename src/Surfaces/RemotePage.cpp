/*
 * Holds a complete control page as one string and hands it out in Dutch or, through text
 * replacement, in English. In the browser its script asks "/api/status" at once and then every 500
 * ms, redraws the page from the JSON, and posts the code of a clicked button to "/api/press". The
 * PIN is kept in the browser's local storage and travels in the X-Vorn-Pin header; a 401 opens the
 * PIN box, unless the PIN was replaced after the request left. The page text and the table of
 * English texts depend on each other and must be changed together.
 */
#include "Surfaces/RemotePage.h"

#include <array>
#include <utility>

namespace vorn {

namespace {

// Every text that comes from the status is escaped before it enters the markup (the
// apostrophe too), and colours are taken only in the form the status gives them.
constexpr const char simplePageText[] = R"VORNPAGE(<!DOCTYPE html>
<html lang="nl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<meta name="apple-mobile-web-app-capable" content="yes">
<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">
<title>Vorn Playout</title>
<style>
:root{--bg:#141518;--panel:#1f2126;--line:#2c2f36;--text:#e9eaee;--dim:#8b8f99;--red:#e0433b;--green:#2fb35a;--amber:#e6a817;--blue:#3f7be0;--intro:#f2cc33}
*{box-sizing:border-box}
body{margin:0;padding:12px;padding-top:max(12px,env(safe-area-inset-top));background:var(--bg);color:var(--text);font:15px system-ui,-apple-system,"Segoe UI",sans-serif;-webkit-user-select:none;user-select:none}
.mono,#clock,.time,.badge{font-family:ui-monospace,"SF Mono",Menlo,Consolas,monospace}
header{display:flex;align-items:center;gap:10px;flex-wrap:wrap;margin-bottom:10px}
#logo{font-size:18px;margin-right:auto}#logo span{color:var(--dim)}
button{background:var(--panel);color:var(--text);border:1px solid var(--line);border-radius:8px;padding:10px 12px;font:inherit;cursor:pointer}
button:disabled{opacity:.4;cursor:default}
#onair{font-weight:700;min-width:96px}
#onair.on{background:var(--red);color:#fff;border-color:var(--red)}
#onair.off{background:var(--panel);color:var(--dim)}
.seg{display:flex}.seg button{border-radius:0}.seg button:first-child{border-radius:8px 0 0 8px}.seg button:last-child{border-radius:0 8px 8px 0}
.seg button.sel{background:var(--blue);border-color:var(--blue);color:#fff}
#clock{font-size:18px;min-width:84px;text-align:right}
.banner{border-radius:8px;padding:10px 12px;margin-bottom:10px;background:var(--red);color:#fff;font-weight:700}
#alarm{display:flex;align-items:center;justify-content:space-between}
#alarm button{background:#fff;color:var(--red);border:0}
.hidden{display:none!important}
.players{display:grid;grid-template-columns:1fr 1fr;gap:10px}
@media (max-width:640px){.players{grid-template-columns:1fr}#jingles{grid-template-columns:repeat(4,1fr)!important}}
.player{background:var(--panel);border:2px solid var(--line);border-radius:10px;padding:10px;min-width:0}
.player.playing{border-color:var(--green)}
.player.next{box-shadow:inset 0 0 0 2px var(--amber)}
.ptop{display:flex;gap:10px;align-items:center}
.letter{font-size:34px;font-weight:800;width:32px}.la{color:var(--red)}.lb{color:var(--blue)}
.names{min-width:0;flex:1}.names div{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.ptitle{font-weight:700}.partist,.dim{color:var(--dim)}
.time{font-size:30px;margin:6px 0 4px}
.badge{display:inline-block;background:var(--intro);color:#000;border-radius:4px;padding:1px 6px;font-size:12px;font-weight:700}
.bar{height:8px;background:#000;border-radius:4px;overflow:hidden;margin:8px 0}.bar div{height:100%;background:var(--green)}
.row{display:flex;gap:6px}.row button{flex:1}
button.go{background:var(--green);border-color:var(--green);color:#fff}
button.pflon{background:var(--amber);border-color:var(--amber);color:#000}
.big{display:block;width:100%;margin:10px 0;padding:16px;font-size:18px;font-weight:700;background:var(--green);border-color:var(--green);color:#fff}
h3{margin:14px 0 6px;font-size:13px;color:var(--dim);text-transform:uppercase;letter-spacing:.05em}
#carts{display:grid;grid-template-columns:repeat(4,1fr);gap:6px}
#carts button{min-height:58px;overflow:hidden}#carts button.playing{background:var(--green);border-color:var(--green);color:#fff}
#carts .ct{display:block;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
#pages{display:flex;gap:6px;overflow-x:auto;margin-bottom:6px}#pages button{flex:none}
#pages button.sel{background:var(--blue);border-color:var(--blue);color:#fff}
#jingles{display:grid;grid-template-columns:repeat(8,1fr);gap:6px}
#jingles button{min-height:48px;font-size:12px;color:#fff;border:2px solid transparent;overflow:hidden;word-break:break-word}
#jingles button.empty{opacity:.25}
#jingles button.playing{border-color:#fff;animation:pulse 1s infinite}
@keyframes pulse{50%{filter:brightness(1.5)}}
#queue div.item{display:flex;gap:8px;align-items:baseline;padding:6px 0;border-bottom:1px solid var(--line)}
#queue .qt{flex:1;min-width:0;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
#pinbox{position:fixed;inset:0;background:rgba(0,0,0,.85);display:flex;align-items:center;justify-content:center}
#pinbox .box{background:var(--panel);border:1px solid var(--line);border-radius:10px;padding:16px;display:flex;flex-direction:column;gap:10px;min-width:220px}
#pin{font:inherit;font-size:20px;padding:8px;border-radius:6px;border:1px solid var(--line);background:var(--bg);color:var(--text)}
</style>
</head>
<body>
<header>
<div id="logo"><b>Vorn</b> <span>Playout</span></div>
<button id="onair" class="off" data-code="ONAIR">ON AIR</button>
<div class="seg"><button id="live">Live</button><button id="auto">Automatisch</button></div>
<div id="clock">--:--:--</div>
</header>
<div id="off" class="banner hidden">Geen verbinding met Vorn Playout…</div>
<div id="alarm" class="banner hidden"><span>STILTE IN DE UITZENDING</span><button data-code="SILENCEOK">OK</button></div>
<div class="players"><div id="pA" class="player"></div><div id="pB" class="player"></div></div>
<button class="big" data-code="NEXT">▶︎ Start volgende</button>
<div id="cartsBox"><h3>Carts</h3><div id="carts"></div></div>
<div id="jinglesBox"><h3>Jingles</h3><div id="pages"></div><div id="jingles"></div></div>
<h3>Volgende in de playlist</h3>
<div id="queue"></div>
<div id="pinbox" class="hidden"><div class="box"><b>Pincode</b><input id="pin" type="password" inputmode="numeric" autocomplete="off"><button id="pinok">OK</button></div></div>
<script>
(function(){
var pin = '';
try { pin = localStorage.getItem('vornPin') || ''; } catch (e) {}
var control = true, busy = false;
function $(id){ return document.getElementById(id); }
function esc(s){ return String(s == null ? '' : s).replace(/&/g,'&amp;').replace(/</g,'&lt;').replace(/>/g,'&gt;').replace(/"/g,'&quot;').replace(/'/g,'&#39;'); }
function num(v){ v = Number(v); return isFinite(v) ? v : 0; }
function t(s){ s = Math.max(0, Math.floor(num(s))); return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0'); }
function colour(c){ return /^#[0-9a-fA-F]{6}$/.test(String(c)) ? c : '#4d525c'; }
function openPin(){ $('pinbox').classList.remove('hidden'); $('pin').focus(); }
function player(L, p){
  p = p || {};
  var state = p.state || 'empty', len = num(p.length), rem = num(p.remaining);
  var prog = len <= 0 ? 0 : Math.min(100, 100 * (1 - rem / len));
  var left = typeof p.toNext === 'number' ? p.toNext : rem;
  var h = '<div class="ptop"><div class="letter l' + L.toLowerCase() + '">' + L + '</div><div class="names">' +
    '<div class="ptitle">' + (p.title ? esc(p.title) : '—') + '</div><div class="partist">' + esc(p.artist) + '</div></div></div>' +
    '<div class="time">-' + t(left) + '</div>';
  if (num(p.intro) > 0) h += '<span class="badge">INTRO ' + t(p.intro) + '</span>';
  h += '<div class="bar"><div style="width:' + prog.toFixed(1) + '%"></div></div><div class="row">' +
    '<button class="go" data-code="PLAY' + L + '"' + (state === 'empty' ? ' disabled' : '') + '>' +
    (state === 'playing' ? '❚❚ Pauze' : '▶︎ Start') + '</button>' +
    '<button data-code="STOP' + L + '">■ Stop</button>' +
    '<button data-code="PFL' + L + '"' + (p.pfl ? ' class="pflon"' : '') + '>PFL</button></div>';
  return h;
}
function render(d){
  control = d.control !== false;
  $('clock').textContent = d.time || '--:--:--';
  var oa = $('onair');
  oa.textContent = d.onair ? 'ON AIR' : 'OFF AIR';
  oa.className = d.onair ? 'on' : 'off';
  $('auto').classList.toggle('sel', !!d.auto);
  $('live').classList.toggle('sel', !d.auto);
  $('alarm').classList.toggle('hidden', !d.silence);
  [['A', 'pA', d.a], ['B', 'pB', d.b]].forEach(function(x){
    var el = $(x[1]), p = x[2] || {};
    el.innerHTML = player(x[0], p);
    el.classList.toggle('playing', p.state === 'playing');
    el.classList.toggle('next', d.next === x[0]);
  });
  var carts = Array.isArray(d.carts) ? d.carts : [];
  var count = 'cartCount' in d ? num(d.cartCount) : carts.length;
  $('cartsBox').classList.toggle('hidden', count <= 0);
  $('jinglesBox').classList.toggle('hidden', d.jinglesOn === false);
  var h = '';
  for (var i = 0; i < Math.min(count, carts.length); i++) {
    var c = carts[i] || {}, n = i + 1, empty = (c.state || 'empty') === 'empty';
    h += '<button data-code="C' + n + '"' + (c.state === 'playing' ? ' class="playing"' : '') + (empty ? ' disabled' : '') + '>' +
      '<span class="ct">' + (c.title ? esc(c.title) : 'Cart ' + n) + '</span><span class="mono">' + (empty ? '' : t(c.remaining)) + '</span></button>';
  }
  $('carts').innerHTML = h;
  var pages = Array.isArray(d.pages) ? d.pages : [];
  h = '';
  if (pages.length > 1) pages.forEach(function(name, i){
    h += '<button data-code="JP' + (i + 1) + '"' + (num(d.page) === i + 1 ? ' class="sel"' : '') + '>' + esc(name) + '</button>';
  });
  $('pages').innerHTML = h;
  h = '';
  (Array.isArray(d.jingles) ? d.jingles : []).forEach(function(j, i){
    j = j || {};
    var cls = j.empty ? 'empty' : (j.playing ? 'playing' : '');
    h += '<button data-code="J' + (i + 1) + '" style="background:' + colour(j.color) + '"' + (cls ? ' class="' + cls + '"' : '') +
      (j.empty ? ' disabled' : '') + '>' + esc(j.title) + '</button>';
  });
  $('jingles').innerHTML = h;
  var q = (Array.isArray(d.queue) ? d.queue : []).filter(function(e){ return e && (!e.status || e.status === 'pending'); }).slice(0, 6);
  h = '';
  q.forEach(function(e){
    h += '<div class="item"><div class="qt"><b>' + esc(e.title) + '</b> <span class="dim">' + esc(e.artist) + '</span></div>' +
      (e.linked ? '<span title="Gekoppeld aan het volgende">🔗</span>' : '') + '<span class="mono">' + t(e.length) + '</span></div>';
  });
  $('queue').innerHTML = h || '<div class="dim">Leeg</div>';
  var coded = document.querySelectorAll('[data-code]');
  for (var k = 0; k < coded.length; k++) if (!control) coded[k].disabled = true;
  $('live').disabled = !control;
  $('auto').disabled = !control;
}
function poll(){
  if (busy) return;
  busy = true;
  var sent = pin; // a refusal of a PIN since replaced asks for nothing
  fetch('/api/status', {cache: 'no-store', headers: {'X-Vorn-Pin': sent}}).then(function(r){
    if (r.status === 401) { if (sent === pin) openPin(); return null; }
    return r.json().then(function(d){ $('off').classList.add('hidden'); render(d); });
  }).catch(function(){ $('off').classList.remove('hidden'); }).then(function(){ busy = false; });
}
function press(code){
  if (!control) return;
  var sent = pin;
  fetch('/api/press?code=' + encodeURIComponent(code), {method: 'POST', headers: {'X-Vorn-Pin': sent}}).then(function(r){
    if (r.status === 401 && sent === pin) openPin();
  }).catch(function(){}).then(poll);
  if (navigator.vibrate) navigator.vibrate(15);
}
document.addEventListener('click', function(e){
  var el = e.target.closest ? e.target.closest('[data-code]') : null;
  if (el && !el.disabled) press(el.getAttribute('data-code'));
});
$('live').addEventListener('click', function(){ press('AUTOOFF'); });
$('auto').addEventListener('click', function(){ press('AUTOON'); });
$('pinok').addEventListener('click', function(){
  pin = $('pin').value;
  try { localStorage.setItem('vornPin', pin); } catch (e) {}
  $('pinbox').classList.add('hidden');
  poll();
});
poll();
setInterval(poll, 500);
})();
</script>
</body>
</html>
)VORNPAGE";

// The English variant, in this order; every occurrence of each is replaced.
const std::array<std::pair<const char*, const char*>, 10> englishTexts{{
    {"<html lang=\"nl\">", "<html lang=\"en\">"},
    {">Automatisch<", ">Automatic<"},
    {"Geen verbinding met Vorn Playout…", "No connection to Vorn Playout…"},
    {"STILTE IN DE UITZENDING", "SILENCE ON AIR"},
    {"▶︎ Start volgende", "▶︎ Start next"},
    {"Volgende in de playlist", "Next in the playlist"},
    {"<b>Pincode</b>", "<b>PIN</b>"},
    {"❚❚ Pauze", "❚❚ Pause"},
    {"Gekoppeld aan het volgende", "Linked to the next item"},
    {">Leeg<", ">Empty<"},
}};

} // namespace

// The page needs no other file from the server: style and script are inside it. Its buttons carry
// their action code in data-code, and one click listener on the document serves them, because each
// redraw replaces the player, cart and jingle buttons and would take listeners of their own with
// it. A new button therefore needs only a data-code the server knows. The script skips a poll
// while the previous one is unanswered, so a slow server does not collect a queue of them. When
// the status says control is false, the coded buttons are disabled after every redraw.
const QByteArray& RemotePage::simplePage() {
    // fromRawData does not copy: the array points straight at simplePageText, which may be relied
    // on because that text has static storage and lasts as long as the process. Data with a
    // shorter life must not be passed this way. sizeof counts the bytes of the literal including
    // its closing zero, hence the - 1: for "abc" it gives 4 and the page would be 3 bytes. Without
    // it, a zero byte would end up at the end of the HTML. Bytes are counted, not characters, so
    // the accents and symbols in the text need no extra care.
    static const QByteArray page = QByteArray::fromRawData(simplePageText, sizeof(simplePageText) - 1);
    // Callers get a reference to the one shared array. A copy of it is cheap and still points at
    // the literal; the first change to such a copy gives it memory of its own, so the Dutch text
    // stays as it is.
    return page;
}

// Translates by replacing bytes, without knowing HTML or script, so it reaches the visible markup
// and the strings inside the script alike. The match is case-sensitive and exact: "Volgende in de
// playlist" is not touched by the pair for "Start volgende". The angle brackets in pairs such as
// ">Leeg<" are part of the match and keep the word from being replaced elsewhere. A Dutch text
// that does not occur is passed over without a sign, so after rewording the page the old wording
// in the table would simply leave Dutch on the English page.
QByteArray RemotePage::english(const QByteArray& page) {
    // The replacing is done on this copy. The argument is usually the shared static page, and the
    // copy detaches from it at the first replacement, so a later Dutch request still gets Dutch. A
    // page in which nothing matches comes back with the same content.
    QByteArray result = page;
    // Each pair works on the result of the pairs before it, so an English text must not contain a
    // Dutch text from further down the table, or it would be translated a second time. The lengths
    // may differ, as with "Pauze" and "Pause" against "Leeg" and "Empty", because replace() moves
    // the rest of the text along. The whole page is gone through once per pair, for each English
    // page that is asked for; the status polls do not come through here.
    for (const auto& [dutch, english] : englishTexts) result.replace(dutch, english);
    return result;
}

// The eight colours have the form the page's script accepts: a # and exactly six hexadecimal
// digits. Its colour() function checks each jingle's colour against that form before writing it
// into a style attribute, and draws anything else, such as "red" or the short "#fff", in
// "#4d525c". A colour added here must therefore be written out in full, or the simple page will
// show it as that grey. Valid positions run from 0 to 7.
const QStringList& RemotePage::colors() {
    // Built at the first call and shared from then on; the const reference keeps callers from
    // changing it for each other. The first entry is the same grey the script falls back on, so on
    // the simple page a button with this colour looks the same as one whose colour was refused.
    // Whoever changes that entry has to change the fallback in the script too if the two are to
    // stay alike.
    static const QStringList table{QStringLiteral("#4d525c"), QStringLiteral("#cc3833"),
                                   QStringLiteral("#e6801a"), QStringLiteral("#d9bf26"),
                                   QStringLiteral("#33a64d"), QStringLiteral("#2699b3"),
                                   QStringLiteral("#3366d9"), QStringLiteral("#8c4dcc")};
    return table;
}

} // namespace vorn
