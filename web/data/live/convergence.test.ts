// Three devices editing one note through the service's rules with the real
// Yjs: partitions, reordered, repeated and lost deliveries, late uploads and
// compactions that commit in any order. Every run must end with identical
// documents that hold every character typed.
// `npm run test:convergence` runs 1,000 seeded runs; the unit suite runs fewer.
import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { FakePosition } from '../fakeNoteDocPorts';
import { catchUp } from './catchUp';
import { seededRandom } from '../seededRandom';
import { FakeNoteService } from './fakeNoteService';
import type { NoteChannel } from './noteCloud';

const RUNS = Number(process.env.TAVREL_CONVERGENCE_RUNS ?? 60);
const STEPS = 120;
const REMOTE = 'remote';

interface Device {
  doc: Y.Doc;
  online: boolean;
  /** Local updates not yet uploaded (the upload queue). */
  queue: Uint8Array[];
  channel: NoteChannel | null;
  position: FakePosition;
  /** A compaction computed earlier and not yet sent: it may commit late. */
  prepared: { state: Uint8Array; upto: number } | null;
}

async function runOnce(seed: number): Promise<{ texts: string[]; typed: number }> {
  const random = seededRandom(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)];
  const service = new FakeNoteService();
  let typed = 0;
  const devices: Device[] = [];

  const cloudOf = (device: Device) => service.client('editor', () => !device.online);
  const sync = (device: Device) =>
    catchUp({
      position: device.position,
      noteId: 'n1',
      cloud: cloudOf(device),
      doc: device.doc,
      canEdit: true,
      compactAfterRows: 5,
      apply: (update) => Y.applyUpdate(device.doc, update, REMOTE),
      closed: () => false,
    }).catch(() => null);
  const join = (device: Device) => {
    device.channel = cloudOf(device).join('n1', `u:${devices.indexOf(device)}`, {
      update: (update) => Y.applyUpdate(device.doc, update, REMOTE),
      row: (update) => Y.applyUpdate(device.doc, update, REMOTE),
      presence: () => undefined,
      peers: () => undefined,
      status: () => undefined,
    });
  };

  for (let i = 0; i < 3; i++) {
    const device: Device = {
      doc: new Y.Doc(),
      online: true,
      queue: [],
      channel: null,
      position: new FakePosition(),
      prepared: null,
    };
    device.doc.on('update', (update: Uint8Array, origin: unknown) => {
      if (origin === REMOTE) return;
      device.queue.push(update);
      if (device.online) device.channel?.sendUpdate(update);
    });
    devices.push(device);
    join(device);
  }

  for (let step = 0; step < STEPS; step++) {
    const device = pick(devices);
    const action = random();
    if (action < 0.35) {
      const text = device.doc.getText('t');
      const chunk = String.fromCharCode(97 + Math.floor(random() * 26)).repeat(1 + Math.floor(random() * 3));
      text.insert(Math.floor(random() * (text.length + 1)), chunk);
      typed += chunk.length;
    } else if (action < 0.5 && device.online && device.queue.length) {
      // The upload of part of the queue; the service announces each row.
      const count = 1 + Math.floor(random() * device.queue.length);
      for (const update of device.queue.splice(0, count)) service.append(update);
    } else if (action < 0.7 && service.queue.length) {
      // A delivery out of order; sometimes repeated, sometimes lost.
      const index = Math.floor(random() * service.queue.length);
      const delivery = service.queue[index];
      const fate = random();
      if (fate >= 0.1) service.queue.splice(index, 1);
      if (fate >= 0.05) delivery.deliver();
    } else if (action < 0.78) {
      // A partition starts or ends; coming back rejoins and catches up.
      device.online = !device.online;
      if (device.online) {
        join(device);
        await sync(device);
      } else {
        device.channel?.leave();
        device.channel = null;
      }
    } else if (action < 0.86 && device.online) {
      await sync(device);
    } else if (action < 0.93 && device.online) {
      if (!device.prepared && (await sync(device))) {
        device.prepared = { state: Y.encodeStateAsUpdate(device.doc), upto: device.position.value };
      } else if (device.prepared) {
        await cloudOf(device)
          .compact('n1', device.prepared.state, device.prepared.upto)
          .catch(() => undefined);
        device.prepared = null;
      }
    } else {
      service.now += 30;
    }
  }

  // Everyone comes back, uploads what is left and catches up.
  for (const device of devices) {
    device.online = true;
    for (const update of device.queue.splice(0)) service.append(update);
  }
  service.flush();
  for (const device of devices) await sync(device);
  return { texts: devices.map((device) => device.doc.getText('t').toString()), typed };
}

describe('three devices editing one note', () => {
  it(`converge with every character kept in ${RUNS} seeded runs`, async () => {
    for (let seed = 1; seed <= RUNS; seed++) {
      const { texts, typed } = await runOnce(seed);
      expect({ seed, texts: new Set(texts).size, length: texts[0].length }).toEqual({
        seed,
        texts: 1,
        length: typed,
      });
    }
  }, 600_000);
});
