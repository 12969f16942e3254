"""A stand-in update server for the updater tests: HTTPS on 127.0.0.1 with a
certificate of a test certificate authority made for the run, and packages
signed with Debian's minisign."""

import base64
import http.server
import os
import ssl
import subprocess
import threading
import time


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, timeout=60, **kwargs)


class TestAuthority:
    """A certificate authority and a server certificate for 127.0.0.1."""

    def __init__(self, folder):
        self.ca = os.path.join(folder, "ca.pem")
        ca_key = os.path.join(folder, "ca.key")
        self.cert = os.path.join(folder, "server.pem")
        self.key = os.path.join(folder, "server.key")
        csr = os.path.join(folder, "server.csr")
        extensions = os.path.join(folder, "server.ext")
        with open(extensions, "w") as out:
            out.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
        run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", ca_key, "-out", self.ca, "-days", "2", "-subj", "/CN=Kavelo Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        run("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", self.key, "-out", csr, "-subj", "/CN=127.0.0.1")
        run("openssl", "x509", "-req", "-in", csr, "-CA", self.ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", self.cert, "-days", "2", "-extfile", extensions)


class SigningKey:
    """A minisign key pair; public_text is the base64 form of the public-key file."""

    def __init__(self, folder, name):
        self.public = os.path.join(folder, name + ".pub")
        self.secret = os.path.join(folder, name + ".key")
        run("minisign", "-G", "-W", "-p", self.public, "-s", self.secret)
        with open(self.public, "rb") as key:
            self.public_text = base64.b64encode(key.read()).decode()

    def sign(self, path, version="2.2.0", legacy=False, comment=None):
        """The .minisig file's text for the file at path; its trusted comment
        names the version ("version:X.Y.Z") unless a comment is given."""
        if comment is None:
            comment = "version:%s file:%s" % (version, os.path.basename(path))
        args = ["minisign", "-S", "-s", self.secret, "-m", path, "-t", comment, "-x", path + ".minisig"]
        if legacy:
            args.insert(2, "-l")
        run(*args)
        with open(path + ".minisig") as signature:
            return signature.read()


def signature_field(minisig_text):
    """The manifest's signature: the .minisig file in base64."""
    return base64.b64encode(minisig_text.encode()).decode()


class UpdateServer:
    """Serves routes set by the test: path -> dict(body, delay, mode)."""

    def __init__(self, authority):
        self.routes = {}
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                server.requests.append(self.path)
                route = server.routes.get(self.path)
                if route is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                time.sleep(route.get("delay", 0))
                mode = route.get("mode", "plain")
                if mode == "redirect":
                    self.send_response(302)
                    self.send_header("Location", route["location"])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = route["body"]
                self.send_response(200)
                if mode == "unannounced":
                    # No length: the body ends when the connection closes.
                    self.send_header("Connection", "close")
                    self.close_connection = True
                else:
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    for start in range(0, len(body), 16384):
                        self.wfile.write(body[start:start + 16384])
                        self.wfile.flush()
                except (ConnectionError, ssl.SSLError):
                    # The client gave up, as it should on a package that is too large.
                    self.close_connection = True

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(authority.cert, authority.key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.port = self.server.server_address[1]
        self.base = "https://127.0.0.1:%d" % self.port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
