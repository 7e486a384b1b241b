import { afterAll, describe, expect, it, vi } from 'vitest';
import { closeLocalChangeChannel, LOCAL_CHANGES_CHANNEL, notifyLocalChange, onLocalChange } from './changeSignal';

afterAll(closeLocalChangeChannel);

describe('the change signal', () => {
  it('wakes this page and posts 1 to the other windows', async () => {
    const otherWindow = new BroadcastChannel(LOCAL_CHANGES_CHANNEL);
    const received: unknown[] = [];
    otherWindow.onmessage = (event) => received.push(event.data);
    const here = vi.fn();
    const stop = onLocalChange(here);
    try {
      notifyLocalChange();
      expect(here).toHaveBeenCalledTimes(1);
      await vi.waitFor(() => expect(received).toEqual([1]));
    } finally {
      stop();
      otherWindow.close();
    }
  });

  it('turns a message from another window into a local change without posting it again', async () => {
    const otherWindow = new BroadcastChannel(LOCAL_CHANGES_CHANNEL);
    const echoes: unknown[] = [];
    const here = vi.fn();
    const stop = onLocalChange(here);
    const listener = new BroadcastChannel(LOCAL_CHANGES_CHANNEL);
    listener.onmessage = (event) => echoes.push(event.data);
    try {
      otherWindow.postMessage(1);
      await vi.waitFor(() => expect(here).toHaveBeenCalledTimes(1));
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(echoes).toEqual([1]);
    } finally {
      stop();
      listener.close();
      otherWindow.close();
    }
  });
});
