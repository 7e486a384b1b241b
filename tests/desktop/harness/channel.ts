import type { Page } from 'playwright-core-140';

/** Calls the host's `invoke` with any key, bypassing window.__TAVREL_INTERNALS__. */
export function invokeWithKey(page: Page, key: string, command: string, args: unknown): Promise<unknown> {
  return callHost(page, 'invoke', [key, command, JSON.stringify(args)]);
}

/** Calls the host's `window_action` with any key. */
export function windowActionWithKey(page: Page, key: string, action: string): Promise<unknown> {
  return callHost(page, 'window_action', [key, action]);
}

/**
 * Speaks the web channel's own protocol on the page's transport to call a
 * method of the host object. Message types: 3 init, 6 invoke method, 10 response.
 */
function callHost(page: Page, methodName: string, args: string[]): Promise<unknown> {
  return page.evaluate(
    async ([wanted, methodArgs]) => {
      type Message = { type: number; id?: number; data?: unknown };
      type Transport = { send(text: string): void; onmessage: ((message: { data: string }) => void) | null };
      const transport = (window as unknown as { qt: { webChannelTransport: Transport } }).qt.webChannelTransport;
      const previous = transport.onmessage;
      const pending = new Map<number, (data: unknown) => void>();
      transport.onmessage = (message) => {
        const data = JSON.parse(message.data) as Message;
        const settle = data.type === 10 && data.id !== undefined ? pending.get(data.id) : undefined;
        if (settle) {
          pending.delete(data.id!);
          settle(data.data);
        } else {
          previous?.call(transport, message);
        }
      };
      // Ids far above the page's own channel's counter.
      const send = (message: Record<string, unknown>, id: number) =>
        new Promise<unknown>((resolve) => {
          pending.set(id, resolve);
          transport.send(JSON.stringify({ ...message, id }));
        });
      try {
        const objects = (await send({ type: 3 }, 900001)) as { host: { methods: [string, number][] } };
        const method = objects.host.methods.find(([name]) => name === wanted)?.[1];
        if (method === undefined) throw new Error(`the host has no method ${wanted}`);
        return await send({ type: 6, object: 'host', method, args: methodArgs }, 900002);
      } finally {
        transport.onmessage = previous;
      }
    },
    [methodName, args] as const,
  );
}
