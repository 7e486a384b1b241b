import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocket, WebSocketServer, type RawData } from 'ws';

/**
 * A loopback proxy in front of the web engine's DevTools endpoint. Qt 6.4's
 * engine (Chromium 102) does not know Browser.setDownloadBehavior, which
 * Playwright sends while attaching; the proxy answers it with success and
 * passes everything else through unchanged.
 */
export interface CdpProxy {
  readonly endpoint: string;
  close(): Promise<void>;
}

const ANSWERED_HERE = new Set(['Browser.setDownloadBehavior']);

export async function startCdpProxy(upstreamPort: number): Promise<CdpProxy> {
  const upstream = `127.0.0.1:${upstreamPort}`;
  const server: Server = createServer((request, response) => {
    void forwardHttp(upstream, request.url ?? '/', server)
      .then((body) => {
        response.writeHead(200, { 'content-type': 'application/json' });
        response.end(body);
      })
      .catch((error: unknown) => {
        response.writeHead(502);
        response.end(String(error));
      });
  });
  const sockets = new WebSocketServer({ server });
  sockets.on('connection', (client, request) => bridge(client, `ws://${upstream}${request.url ?? ''}`));
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    endpoint: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        for (const client of sockets.clients) client.terminate();
        sockets.close();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

async function forwardHttp(upstream: string, path: string, server: Server): Promise<string> {
  const response = await fetch(`http://${upstream}${path}`);
  const text = await response.text();
  const { port } = server.address() as AddressInfo;
  // Debugger addresses in the answer must point at the proxy.
  return text.split(`ws://${upstream}/`).join(`ws://127.0.0.1:${port}/`);
}

function bridge(client: WebSocket, upstreamUrl: string): void {
  const target = new WebSocket(upstreamUrl, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
  const waiting: RawData[] = [];
  target.on('open', () => {
    for (const message of waiting.splice(0)) target.send(message.toString());
  });
  target.on('message', (message) => client.readyState === WebSocket.OPEN && client.send(message.toString()));
  client.on('message', (message) => {
    const answer = localAnswer(message.toString());
    if (answer) {
      client.send(answer);
    } else if (target.readyState === WebSocket.OPEN) {
      target.send(message.toString());
    } else {
      waiting.push(message);
    }
  });
  const closeBoth = () => {
    client.close();
    target.close();
  };
  target.on('close', closeBoth);
  target.on('error', closeBoth);
  client.on('close', closeBoth);
  client.on('error', closeBoth);
}

function localAnswer(text: string): string | undefined {
  let message: { id?: number; method?: string; sessionId?: string };
  try {
    message = JSON.parse(text) as typeof message;
  } catch {
    return undefined;
  }
  if (!message.method || !ANSWERED_HERE.has(message.method)) return undefined;
  return JSON.stringify({ id: message.id, result: {}, ...(message.sessionId ? { sessionId: message.sessionId } : {}) });
}
