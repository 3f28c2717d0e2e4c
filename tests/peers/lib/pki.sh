# shellcheck shell=bash
# Test PKI, made fresh for every run. Source it; make_pki DIR does the work.
#   ca.crt                  the test CA that every client trusts
#   server.crt/.key         localhost, 127.0.0.1, 127.0.0.3 and ::1, signed by the CA
#   wrong-host.crt/.key     signed by the CA, but for another host name
#   expired.crt/.key        for localhost, signed by the CA, expired long ago
#   self-signed.crt/.key    for localhost, signed by itself

_pki_key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; chmod 600 "$1"; }

# _pki_csr NAME CN: key and request
_pki_csr() {
    _pki_key "$1.key"
    openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
}

# _pki_ext SANS: extension file of a server certificate
_pki_ext() {
    printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n'
    printf 'extendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$1"
}

make_pki() (
    set -e
    cd "$1"
    _pki_key ca.key
    openssl req -x509 -new -key ca.key -out ca.crt -days 30 -subj "/CN=Zora Test CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

    local good="DNS:localhost,IP:127.0.0.1,IP:127.0.0.3,IP:::1"
    _pki_ext "$good" >server.ext
    _pki_ext "DNS:wrong.example.test" >wrong-host.ext

    _pki_csr server localhost
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 \
        -extfile server.ext -out server.crt 2>/dev/null
    _pki_csr wrong-host wrong.example.test
    openssl x509 -req -in wrong-host.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 \
        -extfile wrong-host.ext -out wrong-host.crt 2>/dev/null

    # openssl x509 cannot date a certificate in the past; openssl ca can.
    mkdir -p ca-db
    : >ca-db/index.txt
    echo 1000 >ca-db/serial
    cat >ca-db/ca.cnf <<CNF
[ca]
default_ca = test_ca
[test_ca]
database = ca-db/index.txt
new_certs_dir = ca-db
serial = ca-db/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
CNF
    _pki_csr expired localhost
    openssl ca -batch -notext -config ca-db/ca.cnf -cert ca.crt -keyfile ca.key -in expired.csr \
        -startdate 20200101000000Z -enddate 20200201000000Z -extfile server.ext -out expired.crt 2>/dev/null

    _pki_key self-signed.key
    openssl req -x509 -new -key self-signed.key -out self-signed.crt -days 30 -subj "/CN=localhost" \
        -addext "subjectAltName=$good" -addext "extendedKeyUsage=serverAuth" 2>/dev/null
    rm -f ./*.csr ./*.ext
)
