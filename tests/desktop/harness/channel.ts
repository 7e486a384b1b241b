import type { Page } from 'playwright-core-140';

/**
 * Speaks the web channel's own protocol on the page's transport, bypassing
 * window.__TAVREL_INTERNALS__, to call the host object with any key.
 * Message types: 3 init, 6 invoke method, 10 response.
 */
export async function invokeWithKey(page: Page, key: string, command: string, args: unknown): Promise<unknown> {
  return page.evaluate(
    async ([invokeKey, name, argsJson]) => {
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
        const method = objects.host.methods.find(([methodName]) => methodName === 'invoke')?.[1];
        return await send({ type: 6, object: 'host', method, args: [invokeKey, name, argsJson] }, 900002);
      } finally {
        transport.onmessage = previous;
      }
    },
    [key, command, JSON.stringify(args)] as const,
  );
}
