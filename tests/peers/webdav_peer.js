// httpmail (WebDAV) peer for the protocol tests, on loopback ports the system picks.
//   node webdav_peer.js ROOT_DIR PKI_DIR PORTS_FILE
// Listeners: WEBDAV_PORT (http on 127.0.0.1), WEBDAVS_PORT (https with the
// peers' certificate) and WEBDAV_OTHER_PORT (http on 127.0.0.2, "another
// server" for redirects). When every listener is up, PORTS_FILE gets
// KEY=port lines.
//
// Everything a test sets up is files, read anew with every request, so tests
// running side by side each have a user of their own:
//   ROOT_DIR/USER/account.json   {"password": "...", "auth": "basic" | "digest", "davPrefix": "D"}
//   ROOT_DIR/USER/folders/NAME/  one folder; its files are the messages, listed in name order.
//                                "inbox", "sentitems", "deleteditems" and "msnpromo" are special.
//   ROOT_DIR/USER/faults.json    optional: [{"method": "GET", "match": "part of the path",
//                                "times": 1, then one of "status" (with "body", "contentType"),
//                                "cut" (bytes of the body sent before the connection ends),
//                                "stall" (bytes of the body sent, then nothing more),
//                                "redirect" ("other": the same path on WEBDAV_OTHER_PORT) or
//                                "reply" (the body of a 207 answer in place of the real one)}]
// The account's address is http(s)://HOST:PORT/USER/. Every request is
// appended to ROOT_DIR/USER/requests.log as one line of percent-encoded
// fields joined by tabs: method, path, listener, its credentials ("none",
// "ok" or "bad"), the headers Depth, Destination, SAVEINSENT, Content-Type
// and User-Agent, and the body (PROPFIND, BMOVE) or its length. A POST is kept
// whole as ROOT_DIR/USER/posted/NNNNNN.eml; with "SAVEINSENT: t" its message
// (what follows the first empty line) is filed in "sentitems" as well.
'use strict';
const http = require('http');
const net = require('net');
const tls = require('tls');
const { Duplex } = require('stream');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const [rootDir, pkiDir, portsFile] = process.argv.slice(2, 5);
if (!rootDir || !pkiDir || !portsFile) {
    console.error('usage: node webdav_peer.js ROOT_DIR PKI_DIR PORTS_FILE');
    process.exit(2);
}
fs.mkdirSync(rootDir, { recursive: true });
const ports = {};
const SPECIAL = ['inbox', 'sentitems', 'deleteditems', 'msnpromo'];
const faultUses = new Map();
const nonces = new Set();

const md5 = text => crypto.createHash('md5').update(text).digest('hex');
const xmlText = text => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const readJson = (file, fallback) => {
    try {
        return JSON.parse(fs.readFileSync(file, 'utf8'));
    } catch (e) {
        return fallback;
    }
};

// The header-derived fields of a message file, for the listing.
function headerOf(bytes, name) {
    const head = bytes.toString('latin1').split(/\r?\n\r?\n/)[0];
    const m = head.match(new RegExp('^' + name + ':[ \\t]*(.*)$', 'im'));
    return m ? m[1] : '';
}

function authorize(req, method, user, account) {
    const header = req.headers.authorization || '';
    if (!header) return 'none';
    if (account.auth === 'digest') {
        if (!header.startsWith('Digest ')) return 'bad';
        const f = {};
        for (const m of header.slice(7).matchAll(/(\w+)=(?:"([^"]*)"|([^,\s]*))/g)) f[m[1]] = m[2] !== undefined ? m[2] : m[3];
        if (f.username !== user || !nonces.has(f.nonce) || f.uri !== req.url) return 'bad';
        const ha1 = md5(`${user}:zora:${account.password}`);
        const ha2 = md5(`${method}:${f.uri}`);
        const want = f.qop ? md5(`${ha1}:${f.nonce}:${f.nc}:${f.cnonce}:${f.qop}:${ha2}`) : md5(`${ha1}:${f.nonce}:${ha2}`);
        return f.response === want ? 'ok' : 'bad';
    }
    if (!header.startsWith('Basic ')) return 'bad';
    return Buffer.from(header.slice(6), 'base64').toString('utf8') === `${user}:${account.password}` ? 'ok' : 'bad';
}

function challenge(res, account) {
    const nonce = crypto.randomBytes(12).toString('hex');
    nonces.add(nonce);
    res.writeHead(401, {
        'Content-Type': 'text/html; charset=utf-8',
        'WWW-Authenticate': account.auth === 'digest'
            ? `Digest realm="zora", qop="auth", nonce="${nonce}", algorithm=MD5`
            : 'Basic realm="zora"',
    });
    res.end('<html><head><title>401</title></head><body><h1>Unauthorized</h1><p>Log in first.</p></body></html>');
}

function multistatus(prefix, responses) {
    const P = prefix;
    return `<?xml version="1.0" encoding="utf-8"?>\r\n<${P}:multistatus xmlns:${P}="DAV:" ` +
        `xmlns:hm="urn:schemas:httpmail:" xmlns:m="urn:schemas:mailheader:" ` +
        `xmlns:h="http://schemas.microsoft.com/hotmail/">\r\n${responses.join('\r\n')}\r\n</${P}:multistatus>\r\n`;
}

function propResponse(P, href, props) {
    return `<${P}:response><${P}:href>${xmlText(href)}</${P}:href><${P}:propstat><${P}:prop>${props}` +
        `</${P}:prop><${P}:status>HTTP/1.1 200 OK</${P}:status></${P}:propstat></${P}:response>`;
}

function folderNames(home) {
    const dir = path.join(home, 'folders');
    if (!fs.existsSync(dir)) return [];
    return fs.readdirSync(dir).filter(n => fs.statSync(path.join(dir, n)).isDirectory()).sort();
}

function messageNames(home, folder) {
    const dir = path.join(home, 'folders', folder);
    if (!fs.existsSync(dir)) return [];
    return fs.readdirSync(dir).filter(n => !n.startsWith('.')).sort();
}

// PROPFIND on the root, on "folders/" or on "folders/NAME/".
function propfind(base, home, account, rest) {
    const P = account.davPrefix || 'D';
    if (rest === '') {
        const props = `<h:adbar>none</h:adbar><hm:contacts>${base}contacts/</hm:contacts>` +
            `<hm:inbox>${base}folders/inbox/</hm:inbox><hm:outbox>${base}folders/outbox/</hm:outbox>` +
            `<hm:sendmsg>${base}sendmsg</hm:sendmsg><hm:sentitems>${base}folders/sentitems/</hm:sentitems>` +
            `<hm:deleteditems>${base}folders/deleteditems/</hm:deleteditems><hm:drafts>${base}folders/drafts/</hm:drafts>` +
            `<hm:msgfolderroot>${base}folders/</hm:msgfolderroot><h:maxpoll>60</h:maxpoll><h:sig/>`;
        return multistatus(P, [propResponse(P, base, props)]);
    }
    if (rest === 'folders/') {
        return multistatus(P, folderNames(home).map(name => {
            const count = messageNames(home, name).length;
            // A special folder's reply has no nosubs: its counts come one place earlier.
            const props = `<${P}:isfolder>1</${P}:isfolder><${P}:displayname>${xmlText(name)}</${P}:displayname>` +
                (SPECIAL.includes(name) ? `<hm:special>${name}</hm:special><${P}:hassubs>0</${P}:hassubs>`
                    : `<hm:special/><${P}:hassubs>0</${P}:hassubs><${P}:nosubs>1</${P}:nosubs>`) +
                `<hm:unreadcount>${count}</hm:unreadcount><${P}:visiblecount>${count}</${P}:visiblecount>`;
            return propResponse(P, `${base}folders/${encodeURIComponent(name)}/`, props);
        }));
    }
    const folder = rest.slice('folders/'.length, -1);
    return multistatus(P, messageNames(home, folder).map(name => {
        const bytes = fs.readFileSync(path.join(home, 'folders', folder, name));
        const props = `<${P}:isfolder>0</${P}:isfolder><hm:read>0</hm:read><m:hasattachment>0</m:hasattachment>` +
            `<m:to>${xmlText(headerOf(bytes, 'To'))}</m:to><m:from>${xmlText(headerOf(bytes, 'From'))}</m:from>` +
            `<m:subject>${xmlText(headerOf(bytes, 'Subject'))}</m:subject><m:date>2026-12-21T12:00:00</m:date>` +
            `<${P}:getcontentlength>${bytes.length}</${P}:getcontentlength>`;
        return propResponse(P, `${base}folders/${encodeURIComponent(folder)}/${encodeURIComponent(name)}`, props);
    }));
}

function bmove(home, account, rest, req, body) {
    const P = account.davPrefix || 'D';
    const source = rest.slice('folders/'.length).replace(/\/$/, '');
    const dest = decodeURIComponent(new URL(req.headers.destination || '', 'http://x/').pathname)
        .split('/').filter(Boolean).pop() || '';
    const names = [...body.toString('utf8').matchAll(/<(?:\w+:)?href>([^<]*)</g)].map(m => m[1]);
    fs.mkdirSync(path.join(home, 'folders', dest), { recursive: true });
    return multistatus(P, names.map(href => {
        const name = decodeURIComponent(href.replace(/&amp;/g, '&'));
        const from = path.join(home, 'folders', source, name);
        let status = 'HTTP/1.1 200 OK';
        if (!name || name.includes('/') || !fs.existsSync(from)) status = 'HTTP/1.1 404 Not Found';
        else fs.renameSync(from, path.join(home, 'folders', dest, name));
        return `<${P}:response><${P}:href>${xmlText(href)}</${P}:href><${P}:status>${status}</${P}:status></${P}:response>`;
    }));
}

function post(home, req, body) {
    const dir = path.join(home, 'posted');
    fs.mkdirSync(dir, { recursive: true });
    const id = String(fs.readdirSync(dir).length + 1).padStart(6, '0');
    fs.writeFileSync(path.join(dir, `.${id}.tmp`), body);
    fs.renameSync(path.join(dir, `.${id}.tmp`), path.join(dir, `${id}.eml`));
    if ((req.headers.saveinsent || '') === 't') {
        const at = body.indexOf('\r\n\r\n');
        const sent = path.join(home, 'folders', 'sentitems');
        fs.mkdirSync(sent, { recursive: true });
        fs.writeFileSync(path.join(sent, `posted-${id}.eml`), at < 0 ? body : body.subarray(at + 4));
    }
}

function fault(user, home, method, rest) {
    const faults = readJson(path.join(home, 'faults.json'), []);
    for (let i = 0; i < faults.length; i++) {
        const f = faults[i];
        if (f.method && f.method !== method) continue;
        if (f.match && !decodeURIComponent(rest).includes(f.match)) continue;
        const key = `${user}:${i}`;
        const used = faultUses.get(key) || 0;
        if (f.times !== undefined && used >= f.times) continue;
        faultUses.set(key, used + 1);
        return f;
    }
    return null;
}

function handle(listener, scheme, req, res, body) {
    // One request a connection: the method of its first line stays known (see serve).
    res.setHeader('Connection', 'close');
    const method = req.headers['x-peer-method'] || req.method;
    const url = new URL(req.url, `${scheme}://${req.headers.host}`);
    const segments = url.pathname.split('/');
    const user = decodeURIComponent(segments[1] || '');
    const home = path.join(rootDir, user);
    const account = /^[\w.-]+$/.test(user) ? readJson(path.join(home, 'account.json'), null) : null;
    if (!account) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        return res.end('No such account\n');
    }
    const rest = segments.slice(2).join('/');
    const auth = authorize(req, method, user, account);
    const fields = [method, url.pathname, listener, auth, req.headers.depth, req.headers.destination,
        req.headers.saveinsent, req.headers['content-type'], req.headers['user-agent'],
        method === 'PROPFIND' || method === 'BMOVE' ? body.toString('utf8') : String(body.length)];
    fs.appendFileSync(path.join(home, 'requests.log'), fields.map(v => encodeURIComponent(v || '')).join('\t') + '\n');
    if (auth !== 'ok') return challenge(res, account);

    const f = fault(user, home, method, rest);
    if (f && f.status) {
        res.writeHead(f.status, { 'Content-Type': f.contentType || 'text/plain' });
        return res.end(f.body || '');
    }
    if (f && f.redirect) {
        const target = f.redirect === 'other' ? `http://127.0.0.2:${ports.WEBDAV_OTHER_PORT}${url.pathname}` : f.redirect;
        res.writeHead(302, { Location: target, 'Content-Type': 'text/plain' });
        return res.end('Moved\n');
    }
    if (f && f.reply !== undefined) {
        res.writeHead(207, { 'Content-Type': 'text/xml' });
        return res.end(f.reply);
    }
    const base = `${scheme}://${req.headers.host}/${user}/`;
    let status = 207, type = 'text/xml; charset="utf-8"', reply;
    if (method === 'PROPFIND' && (rest === '' || rest === 'folders/' || /^folders\/[^/]+\/$/.test(rest))) {
        reply = Buffer.from(propfind(base, home, account, decodeURIComponent(rest)), 'utf8');
    } else if (method === 'GET' && /^folders\/[^/]+\/[^/]+$/.test(rest)) {
        const [folder, name] = rest.slice('folders/'.length).split('/').map(decodeURIComponent);
        const file = path.join(home, 'folders', folder, name);
        if (folder.includes('..') || name.includes('..') || !fs.existsSync(file)) {
            res.writeHead(404, { 'Content-Type': 'text/plain' });
            return res.end('No such message\n');
        }
        status = 200;
        type = 'message/rfc822';
        reply = fs.readFileSync(file);
    } else if (method === 'BMOVE' && /^folders\/[^/]+\/$/.test(rest)) {
        reply = Buffer.from(bmove(home, account, decodeURIComponent(rest), req, body), 'utf8');
    } else if (method === 'POST' && rest === 'sendmsg') {
        post(home, req, body);
        status = 200;
        type = 'text/plain';
        reply = Buffer.from('Message accepted\r\n');
    } else {
        res.writeHead(405, { 'Content-Type': 'text/plain' });
        return res.end('Not here\n');
    }
    res.writeHead(status, { 'Content-Type': type, 'Content-Length': reply.length });
    if (f && f.cut !== undefined) return res.write(reply.subarray(0, f.cut), () => res.socket.destroy());
    if (f && f.stall !== undefined) return res.write(reply.subarray(0, f.stall)); // and nothing more
    res.end(reply);
}

// Node's HTTP parser knows no BMOVE: the first line of each connection
// (one request each, every answer closes it) goes to the parser as a MOVE
// that carries the method it had in a header of its own.
function rewritten(raw) {
    const stream = new Duplex({
        read() {},
        write(chunk, encoding, done) { raw.write(chunk, done); },
        final(done) { raw.end(); done(); },
        destroy(err, done) { raw.destroy(); done(err); },
    });
    let head = '';
    let passing = false;
    raw.on('data', data => {
        if (passing) return stream.push(data);
        head += data.toString('latin1');
        const end = head.indexOf('\r\n');
        if (end < 0) return;
        const line = head.slice(0, end);
        const m = line.match(/^([A-Z-]+) (.*)$/);
        const first = m && m[1] === 'BMOVE' ? `MOVE ${m[2]}\r\nX-Peer-Method: BMOVE` : line;
        stream.push(Buffer.from(first + head.slice(end), 'latin1'));
        passing = true;
    });
    raw.on('end', () => stream.push(null));
    raw.on('error', () => stream.destroy());
    raw.on('close', () => stream.destroy());
    return stream;
}

function serve(key, scheme, host, options) {
    const onRequest = (req, res) => {
        const chunks = [];
        req.on('data', c => chunks.push(c));
        req.on('end', () => {
            try {
                handle(key, scheme, req, res, Buffer.concat(chunks));
            } catch (e) {
                console.error(`${key}: ${e.stack}`);
                if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain' });
                res.end('Peer failure\n');
            }
        });
    };
    const parser = http.createServer(onRequest);
    const accept = raw => parser.emit('connection', rewritten(raw));
    const server = scheme === 'https' ? tls.createServer(options, accept) : net.createServer(accept);
    server.on('error', err => console.error(`${key}: ${err.message}`));
    server.listen(0, host, () => {
        ports[key] = server.address().port;
        if (Object.keys(ports).length < 3) return;
        const text = Object.entries(ports).map(([k, v]) => `${k}=${v}\n`).join('');
        fs.writeFileSync(portsFile + '.tmp', text);
        fs.renameSync(portsFile + '.tmp', portsFile);
    });
    return server;
}

const pem = name => fs.readFileSync(path.join(pkiDir, name));
const servers = [
    serve('WEBDAV_PORT', 'http', '127.0.0.1'),
    serve('WEBDAVS_PORT', 'https', '127.0.0.1', { key: pem('server.key'), cert: pem('server.crt'), minVersion: 'TLSv1.2' }),
    serve('WEBDAV_OTHER_PORT', 'http', '127.0.0.2'),
];

const stop = () => {
    let left = servers.length;
    for (const s of servers) s.close(() => --left || process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
