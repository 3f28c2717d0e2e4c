// SMTP peer for the protocol tests, on loopback ports the system picks.
//   node smtp_peer.js OUT_DIR PKI_DIR PORTS_FILE   (SMTP_PEER_USER, SMTP_PEER_PASSWORD in the environment)
// Each accepted message becomes OUT_DIR/NNNNNN.eml (the DATA bytes after the
// server's own removal of dot-stuffing) and then OUT_DIR/NNNNNN.envelope
// ("Key: value" lines); the envelope appears last, so a reader that sees it
// sees the whole message. When every listener is up, PORTS_FILE gets KEY=port lines.
// Recipients whose local part starts with "reject" are refused (550), with
// "defer" deferred (451): fixed answers for the error paths of clients.
'use strict';
const { SMTPServer } = require('smtp-server');
const fs = require('fs');
const path = require('path');

const [outDir, pkiDir, portsFile] = process.argv.slice(2, 5);
const user = process.env.SMTP_PEER_USER;
const password = process.env.SMTP_PEER_PASSWORD;
if (!outDir || !pkiDir || !portsFile || !user || !password) {
    console.error('usage: SMTP_PEER_USER=u SMTP_PEER_PASSWORD=p node smtp_peer.js OUT_DIR PKI_DIR PORTS_FILE');
    process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const pem = name => fs.readFileSync(path.join(pkiDir, name));
let count = 0;

function store(session, data) {
    const id = String(++count).padStart(6, '0');
    const write = (name, bytes) => {
        const tmp = path.join(outDir, `.${name}.tmp`);
        fs.writeFileSync(tmp, bytes);
        fs.renameSync(tmp, path.join(outDir, name));
    };
    const env = session.envelope;
    const args = env.mailFrom.args ? Object.entries(env.mailFrom.args).map(([k, v]) => `${k}=${v}`) : [];
    const lines = [
        `Mail-From: ${env.mailFrom.address}`,
        ...(args.length ? [`Mail-From-Args: ${args.join(' ')}`] : []),
        ...env.rcptTo.map(r => `Rcpt-To: ${r.address}`),
        `Auth-User: ${session.user || ''}`,
        `Tls: ${session.secure ? 'yes' : 'no'}`,
        `Helo: ${session.hostNameAppearsAs || ''}`,
        `Size: ${data.length}`,
    ];
    write(`${id}.eml`, data);
    write(`${id}.envelope`, lines.join('\n') + '\n');
    return id;
}

function options(extra) {
    return {
        name: 'localhost',
        banner: 'Zora test peer',
        logger: false,
        disableReverseLookup: true,
        hideENHANCEDSTATUSCODES: false,
        key: pem('server.key'),
        cert: pem('server.crt'),
        minVersion: 'TLSv1.2',
        authMethods: ['PLAIN', 'LOGIN'],
        allowInsecureAuth: false,
        size: 32 * 1024 * 1024,
        onAuth(auth, session, cb) {
            if (auth.username === user && auth.password === password) return cb(null, { user });
            return cb(new Error('Invalid username or password'));
        },
        onRcptTo(address, session, cb) {
            const local = address.address.split('@')[0].toLowerCase();
            if (local.startsWith('reject'))
                return cb(Object.assign(new Error(`<${address.address}>: Recipient address rejected`), { responseCode: 550 }));
            if (local.startsWith('defer'))
                return cb(Object.assign(new Error(`<${address.address}>: Try again later`), { responseCode: 451 }));
            cb();
        },
        onData(stream, session, cb) {
            const chunks = [];
            stream.on('data', c => chunks.push(c));
            stream.on('end', () => {
                if (stream.sizeExceeded)
                    return cb(Object.assign(new Error('Message exceeds fixed maximum message size'), { responseCode: 552 }));
                cb(null, `OK stored ${store(session, Buffer.concat(chunks))}`);
            });
        },
        ...extra,
    };
}

// KEY -> listener: STARTTLS, implicit TLS, one without TLS or AUTH, one
// without TLS that wants AUTH on the plain connection, one offering only
// mechanisms a client may lack, STARTTLS on ::1, and implicit TLS with the
// certificates a client must refuse.
const badCert = name => ({ secure: true, key: pem(`${name}.key`), cert: pem(`${name}.crt`) });
const listeners = {
    SMTP_PORT: options({}),
    SMTPS_PORT: options({ secure: true }),
    SMTP_NOTLS_PORT: options({ disabledCommands: ['STARTTLS', 'AUTH'], authOptional: true }),
    SMTP_PLAIN_AUTH_PORT: options({ disabledCommands: ['STARTTLS'], allowInsecureAuth: true }),
    SMTP_OTHER_AUTH_PORT: options({ disabledCommands: ['STARTTLS'], allowInsecureAuth: true,
                                    authMethods: ['CRAM-MD5', 'XOAUTH2'] }),
    SMTP_V6_PORT: options({ host: '::1' }),
    SMTPS_WRONG_HOST_PORT: options(badCert('wrong-host')),
    SMTPS_EXPIRED_PORT: options(badCert('expired')),
    SMTPS_SELF_SIGNED_PORT: options(badCert('self-signed')),
};

const servers = [];
const ports = {};
for (const [key, opts] of Object.entries(listeners)) {
    const server = new SMTPServer(opts);
    server.on('error', err => console.error(`${key}: ${err.message}`));
    servers.push(server);
    server.listen(0, opts.host || '127.0.0.1', () => {
        ports[key] = server.server.address().port;
        if (Object.keys(ports).length < servers.length) return;
        const text = Object.entries(ports).map(([k, v]) => `${k}=${v}\n`).join('');
        fs.writeFileSync(portsFile + '.tmp', text);
        fs.renameSync(portsFile + '.tmp', portsFile);
    });
}

const stop = () => {
    let left = servers.length;
    for (const s of servers) s.close(() => --left || process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
