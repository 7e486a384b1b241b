import { describe, expect, it } from 'vitest';
import { getDeviceId, newId } from './ids';

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

class MemoryStorage implements Pick<Storage, 'getItem' | 'setItem'> {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

describe('newId', () => {
  it('writes the time as the first 48 bits, then version 7 and variant 10', () => {
    const now = 0x0123456789ab;
    const id = newId(now);
    expect(id).toMatch(UUID_V7);
    expect(id.replace(/-/g, '').slice(0, 12)).toBe('0123456789ab');
  });

  it('gives two ids of one millisecond the same time prefix and different random parts', () => {
    const now = Date.now();
    const [a, b] = [newId(now), newId(now)];
    expect(a.slice(0, 13)).toBe(b.slice(0, 13));
    expect(a[14]).toBe('7');
    expect(b[14]).toBe('7');
    expect(a).not.toBe(b);
  });

  it('uses the current time by default', () => {
    const before = Date.now();
    const time = parseInt(newId().replace(/-/g, '').slice(0, 12), 16);
    expect(time).toBeGreaterThanOrEqual(before);
    expect(time).toBeLessThanOrEqual(Date.now());
  });
});

describe('getDeviceId', () => {
  it('stores one id under "tavrel.deviceId" and returns it on later calls', () => {
    const storage = new MemoryStorage();
    const first = getDeviceId(storage as unknown as Storage);
    expect(first).toMatch(/^[0-9a-f-]{36}$/);
    expect(storage.items.get('tavrel.deviceId')).toBe(first);
    expect(getDeviceId(storage as unknown as Storage)).toBe(first);
  });
});
